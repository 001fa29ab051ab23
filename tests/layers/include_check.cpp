/*
 * Checks a repository's includes and target links against a list of targets. ReadIncludeRules
 * turns text lines into targets; CheckIncludes builds Rules from them, walks the target folders
 * and passes each source file to CheckFile, which finds the included file, the folder that owns it
 * and whether the links allow it. CheckLinks needs no files: it compares the top folders of linked
 * targets and then has CircleFinder look for circles. Rules and CircleFinder keep pointers into
 * the target vector, so it must outlive them and stay unchanged.
 */
#include "tests/layers/include_check.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <sstream>

namespace layers {
namespace fs = std::filesystem;

namespace {

// Empty items are dropped, so an empty field gives an empty list instead of a list with one
// nameless target.
std::vector<std::string> SplitList(const std::string& text) {
    std::vector<std::string> items;
    std::istringstream in(text);
    for (std::string item; std::getline(in, item, ',');) {
        if (!item.empty()) items.push_back(item);
    }
    return items;
}

bool IsSourceFile(const fs::path& path) {
    static const std::set<std::string> kExtensions{".h", ".hpp", ".cpp", ".cc"};
    return kExtensions.count(path.extension().string()) > 0;
}

// Compares whole path parts, not characters: "server" holds "server/tree.cpp" but not
// "server_tools/a.cpp". An empty folder holds any path.
bool Contains(const fs::path& folder, const fs::path& path) {
    return std::mismatch(folder.begin(), folder.end(), path.begin(), path.end()).first ==
           folder.end();
}

// Several targets may share a folder (a library and its executable); the
// folder's files may use what any of them links.
struct Folder {
    std::vector<std::string> owners;
    std::set<std::string> allowed;  // folders of targets reachable through links
};

class Rules {
  public:
    explicit Rules(const std::vector<Target>& targets) {
        for (const auto& target : targets) _targets[target.name] = &target;
        // A second pass, because a target may link one listed after it, and Reachable looks names
        // up in the full map.
        for (const auto& target : targets) {
            Folder& folder = _folders[target.folder.generic_string()];
            folder.owners.push_back(target.name);
            for (const auto& name : Reachable(target)) {
                // Reachable returns only names found in _targets, so this lookup never adds a null
                // entry.
                folder.allowed.insert(_targets[name]->folder.generic_string());
            }
        }
    }

    // The deepest folder of a target that holds the path, or nothing.
    const std::string* OwnerFolder(const fs::path& path) const {
        // Points at a key inside _folders, so the result is valid only as long as this object.
        const std::string* best = nullptr;
        size_t best_depth = 0;
        for (const auto& [folder, unused] : _folders) {
            fs::path folder_path(folder);
            size_t depth = std::distance(folder_path.begin(), folder_path.end());
            // With targets in "platform" and "platform/engine", a file in the latter matches both;
            // the depth of 2 beats 1 whatever order the map gives them in.
            if (Contains(folder_path, path) && (!best || depth > best_depth)) {
                best = &folder;
                best_depth = depth;
            }
        }
        return best;
    }

    const Folder& At(const std::string& folder) const { return _folders.at(folder); }
    const std::map<std::string, Folder>& Folders() const { return _folders; }

  private:
    // A target sees what it links and, through those, what they link publicly.
    std::set<std::string> Reachable(const Target& target) const {
        std::set<std::string> seen;
        std::vector<std::string> pending;
        // The start uses the full link list, later steps only the public one. If the app links
        // backend, and backend links engine publicly and protocol privately, the app reaches
        // backend and engine but not protocol. A target's own public links count here only if they
        // are in `linked` too.
        for (const auto& name : target.linked) pending.push_back(name);
        while (!pending.empty()) {
            std::string name = pending.back();
            pending.pop_back();
            auto it = _targets.find(name);
            // Skips names that are not among the targets, such as outside libraries. The insert
            // also fails for a name already seen, which ends the loop when links form a circle.
            if (it == _targets.end() || !seen.insert(name).second) continue;
            for (const auto& next : it->second->publicly_linked) pending.push_back(next);
        }
        return seen;
    }

    std::map<std::string, const Target*> _targets;
    std::map<std::string, Folder> _folders;
};

std::string Join(const std::vector<std::string>& items) {
    std::string text;
    for (const auto& item : items) text += (text.empty() ? "" : "/") + item;
    return text;
}

// The included file relative to the root: next to the includer first, then
// from the root; nothing for headers outside the repository.
std::optional<fs::path> Resolve(const fs::path& root, const fs::path& includer,
                                const std::string& name) {
    // Normalizing turns "platform/engine/ui/../log.h" into "platform/engine/log.h"; Contains
    // compares part by part and would be misled by a "..".
    fs::path beside = (includer.parent_path() / name).lexically_normal();
    if (fs::exists(root / beside)) return beside;
    fs::path rooted = fs::path(name).lexically_normal();
    if (fs::exists(root / rooted)) return rooted;
    return std::nullopt;
}

void CheckFile(const fs::path& root, const fs::path& file, const std::string& folder,
               const Rules& rules, std::vector<std::string>& messages) {
    // Matches quoted includes only, with spaces allowed around the hash; angle brackets pass
    // unseen. The backslash before the last quote keeps the bracket and quote from ending the raw
    // string early.
    static const std::regex kInclude(R"(^\s*#\s*include\s*"([^"]+)\")");
    std::ifstream in(root / file);
    int line_number = 0;
    for (std::string line; std::getline(in, line);) {
        ++line_number;
        std::smatch match;
        if (!std::regex_search(line, match, kInclude)) continue;
        const std::string name = match[1];
        auto included = Resolve(root, file, name);
        // A quoted header found neither beside the file nor from the root is taken as coming from
        // outside, and gives no message.
        if (!included) continue;
        const std::string* owner = rules.OwnerFolder(*included);
        const Folder& from = rules.At(folder);
        std::string where = file.generic_string() + ":" + std::to_string(line_number) + ": ";
        if (!owner) {
            messages.push_back(where + "includes \"" + name + "\", which belongs to no target");
        } else if (*owner != folder && !from.allowed.count(*owner)) {
            messages.push_back(where + "includes \"" + name + "\" of " +
                               Join(rules.At(*owner).owners) + ", which " + Join(from.owners) +
                               " does not link");
        }
    }
}

// The layers a target's top folder may link besides its own; folders not
// named here (tests, benchmarks, fuzzing) may link anything.
const std::map<std::string, std::set<std::string>> kLowerLayers{
    {"protocol", {}},
    {"platform", {"protocol"}},
    {"server", {"protocol"}},
    {"quillora", {"platform", "protocol"}},
    {"scenes", {"quillora", "platform", "protocol"}},
    {"apps", {"scenes", "quillora", "platform", "server", "protocol"}},
};

std::string LayerOf(const Target& target) {
    // "platform/engine" gives "platform". The check for an empty path is needed because its
    // begin() has nothing to read.
    return target.folder.empty() ? "" : target.folder.begin()->string();
}

class CircleFinder {
  public:
    explicit CircleFinder(const std::vector<Target>& targets) {
        for (const auto& target : targets) _targets[target.name] = &target;
    }

    std::vector<std::string> Find() {
        for (const auto& [name, unused] : _targets) Visit(name);
        // Moves the messages out, so Find is meant to be called once for each object.
        return std::move(_messages);
    }

  private:
    // Depth-first walk: _path holds the targets from the start down to the current one, _done
    // those fully explored. A link to a target still on _path closes a circle, printed from that
    // target onward. With a path of backend, engine, app and a link from app to backend, the
    // message reads "backend -> engine -> app -> backend".
    void Visit(const std::string& name) {
        if (_done.count(name)) return;
        _path.push_back(name);
        for (const auto& next : _targets.at(name)->linked) {
            // Names outside the target list have no links to follow, and the at() above would
            // throw for them.
            if (!_targets.count(next)) continue;
            auto onPath = std::find(_path.begin(), _path.end(), next);
            if (onPath != _path.end()) {
                std::string circle;
                for (auto it = onPath; it != _path.end(); ++it) circle += *it + " -> ";
                _messages.push_back(circle + next + ": the links go round in a circle");
            } else {
                Visit(next);
            }
        }
        _path.pop_back();
        // Marked only after all its links are walked, so later visits return at once and do not
        // repeat its messages.
        _done.insert(name);
    }

    std::map<std::string, const Target*> _targets;
    std::vector<std::string> _path;
    std::set<std::string> _done;
    std::vector<std::string> _messages;
};

}  // namespace

std::vector<Target> ReadIncludeRules(std::istream& in) {
    std::vector<Target> targets;
    for (std::string line; std::getline(in, line);) {
        std::vector<std::string> fields;
        std::istringstream fields_in(line);
        for (std::string field; std::getline(fields_in, field, '\t');) fields.push_back(field);
        if (fields.size() < 2) continue;
        // getline yields no field after a trailing tab, so "a", tab, "b", tab, tab splits into 3
        // fields; the missing lists become empty ones here.
        fields.resize(4);
        targets.push_back({fields[0], fields[1], SplitList(fields[2]), SplitList(fields[3])});
    }
    return targets;
}

std::vector<std::string> CheckIncludes(const fs::path& root, const std::vector<Target>& targets) {
    Rules rules(targets);
    // The set drops files met twice, when one target's folder lies inside another's, and sorts the
    // paths, which fixes the order of the messages.
    std::set<fs::path> files;
    for (const auto& [folder, unused] : rules.Folders()) {
        if (!fs::is_directory(root / folder)) continue;
        for (const auto& entry : fs::recursive_directory_iterator(root / folder)) {
            if (entry.is_regular_file() && IsSourceFile(entry.path())) {
                files.insert(entry.path().lexically_relative(root));
            }
        }
    }
    std::vector<std::string> messages;
    for (const auto& file : files) {
        // The file was found under a target's folder, so an owner is expected here. It is the
        // deepest one, which may differ from the folder whose walk found it.
        CheckFile(root, file, *rules.OwnerFolder(file), rules, messages);
    }
    return messages;
}

std::vector<std::string> CheckLinks(const std::vector<Target>& targets) {
    std::map<std::string, const Target*> byName;
    for (const auto& target : targets) byName[target.name] = &target;
    std::vector<std::string> messages;
    for (const auto& target : targets) {
        const std::string layer = LayerOf(target);
        auto lower = kLowerLayers.find(layer);
        // Targets in other top folders are left out of the layer check but still take part in the
        // search for circles.
        if (lower == kLowerLayers.end()) continue;
        for (const auto& name : target.linked) {
            auto dep = byName.find(name);
            if (dep == byName.end()) continue;
            const std::string depLayer = LayerOf(*dep->second);
            // Only direct links are compared; an indirect wrong one is reported at the target that
            // makes it. Links within the same top folder pass.
            if (depLayer != layer && !lower->second.count(depLayer)) {
                messages.push_back(target.folder.generic_string() + ": " + target.name + " links " +
                                   name + " of " + depLayer + "/, which " + layer +
                                   "/ must not build on");
            }
        }
    }
    auto circles = CircleFinder(targets).Find();
    messages.insert(messages.end(), circles.begin(), circles.end());
    return messages;
}

}  // namespace layers
