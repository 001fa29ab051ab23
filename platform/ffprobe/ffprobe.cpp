/*
 * Starts the program with its standard output on a pipe, reads that to the end, waits for the exit
 * and parses the text as JSON. StreamsOf and Number then pick streams and figures out of the
 * answer.
 */
#include "platform/ffprobe/ffprobe.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

extern char** environ;

namespace ffprobe {

namespace {
constexpr const char* kFfprobe = "/usr/bin/ffprobe";
}  // namespace

nlohmann::json Probe(const std::filesystem::path& file, const std::vector<std::string>& options,
                     std::string& error) {
    int fds[2];
    // Close-on-exec keeps both pipe ends out of the child; the copy that dup2 makes as its
    // standard output stays open.
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        error = std::strerror(errno);
        return nullptr;
    }
    std::vector<std::string> args = {kFfprobe, "-v", "error", "-show_streams"};
    args.insert(args.end(), options.begin(), options.end());
    args.insert(args.end(), {"-of", "json", file.string()});
    std::vector<char*> argv;
    // These pointers lead into the strings of `args`, which must not change until the spawn is
    // done.
    for (auto& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, kFfprobe, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    std::string out;
    char buffer[4096];
    // Emptied before waitpid, since a child blocked on a full pipe would not exit. End of file
    // comes only because our own write end is closed by now.
    for (ssize_t n; spawned == 0 && (n = ::read(fds[0], buffer, sizeof buffer)) > 0;) {
        out.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fds[0]);
    // posix_spawn returns its error number instead of setting errno.
    if (spawned != 0) {
        error = fmt::format("cannot run {}: {}", kFfprobe, std::strerror(spawned));
        return nullptr;
    }
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        error = "ffprobe cannot read " + file.string();
        return nullptr;
    }
    // Without exceptions, bad text gives a discarded value, which is not an object either.
    auto probe = nlohmann::json::parse(out, nullptr, false);
    if (!probe.is_object()) {
        error = "ffprobe's answer is not JSON";
        return nullptr;
    }
    return probe;
}

std::vector<nlohmann::json> StreamsOf(const nlohmann::json& probe, const std::string& kind) {
    std::vector<nlohmann::json> found;
    // A missing list gives no streams, but `probe` must be an object: value() throws on null, so
    // check Probe's result first.
    for (const auto& stream : probe.value("streams", nlohmann::json::array())) {
        if (stream.value("codec_type", "") == kind) found.push_back(stream);
    }
    return found;
}

// "30000/1001" gives about 29.97 and "0/0" gives 0. A JSON number is turned into text first; null
// becomes "null", which stod rejects, so it gives 0.
double Number(const nlohmann::json& value) {
    const std::string text = value.is_string() ? value.get<std::string>() : value.dump();
    const auto slash = text.find('/');
    try {
        if (slash == std::string::npos) return std::stod(text);
        const double below = std::stod(text.substr(slash + 1));
        return below == 0 ? 0 : std::stod(text.substr(0, slash)) / below;
    } catch (const std::exception&) {
        return 0;
    }
}

}  // namespace ffprobe
