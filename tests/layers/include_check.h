#pragma once
// Holds every `#include "..."` of the checked targets' folders to their link
// lines, so a wrong arrow between layers fails the test run instead of
// waiting for a reviewer. The build writes the rules (cmake/quillora_module.cmake).
#include <filesystem>
#include <istream>
#include <string>
#include <vector>

namespace layers {

struct Target {
    std::string name;
    std::filesystem::path folder;  // relative to the repository root
    std::vector<std::string> linked;
    std::vector<std::string> publicly_linked;
};

// One target a line: name, folder, linked targets, publicly linked targets;
// tab-separated, the lists comma-separated.
std::vector<Target> ReadIncludeRules(std::istream& in);

// One message per wrong include, "file:line: ...", in file and line order.
std::vector<std::string> CheckIncludes(const std::filesystem::path& root,
                                       const std::vector<Target>& targets);

// One message per link that points down no layer arrow (protocol, platform,
// quillora, scenes, apps from the bottom, server beside platform) and per
// circle of links, since a circle of static libraries links without a word.
std::vector<std::string> CheckLinks(const std::vector<Target>& targets);

}  // namespace layers
