#include "apps/quillora/media_summary.h"

#include <fmt/format.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <nlohmann/json.hpp>

extern char** environ;

namespace quillora {
namespace {

constexpr const char* kFfprobe = "/usr/bin/ffprobe";

// ffprobe's standard output, or nothing when it did not run to a clean exit.
std::optional<std::string> RunFfprobe(const std::filesystem::path& file, std::string& error) {
    int fds[2];
    if (::pipe(fds) != 0) {
        error = std::strerror(errno);
        return std::nullopt;
    }
    std::vector<std::string> args = {kFfprobe, "-v",   "error",      "-show_streams",
                                     "-of",    "json", file.string()};
    std::vector<char*> argv;
    for (auto& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, kFfprobe, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    std::string out;
    char buffer[4096];
    for (ssize_t n; spawned == 0 && (n = ::read(fds[0], buffer, sizeof buffer)) > 0;) {
        out.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fds[0]);
    if (spawned != 0) {
        error = fmt::format("cannot run {}: {}", kFfprobe, std::strerror(spawned));
        return std::nullopt;
    }
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        error = "ffprobe cannot read " + file.string();
        return std::nullopt;
    }
    return out;
}

// ffprobe writes numbers as text ("5.000000") or fractions ("30/1").
double Number(const nlohmann::json& stream, const char* key) {
    const std::string text = stream.value(key, "0");
    const auto slash = text.find('/');
    try {
        if (slash == std::string::npos) return std::stod(text);
        const double below = std::stod(text.substr(slash + 1));
        return below == 0 ? 0 : std::stod(text.substr(0, slash)) / below;
    } catch (const std::exception&) {
        return 0;
    }
}

}  // namespace

std::optional<MediaSummary> SummariseMedia(const std::filesystem::path& file, std::string& error) {
    const auto out = RunFfprobe(file, error);
    if (!out) return std::nullopt;
    const auto probe = nlohmann::json::parse(*out, nullptr, false);
    if (!probe.is_object()) {
        error = "ffprobe's answer is not JSON";
        return std::nullopt;
    }
    MediaSummary summary;
    for (const auto& stream : probe.value("streams", nlohmann::json::array())) {
        const std::string kind = stream.value("codec_type", "");
        const std::string codec = stream.value("codec_name", "?");
        const double seconds = Number(stream, "duration");
        if (kind == "video") {
            summary.hasVideo = true;
            summary.streams.push_back(fmt::format(
                "video: {}, {}x{}, {:.0f} fps, {:.2f} s", codec, stream.value("width", 0),
                stream.value("height", 0), Number(stream, "avg_frame_rate"), seconds));
        } else if (kind == "audio") {
            summary.hasAudio = true;
            summary.streams.push_back(fmt::format("audio: {}, {:.0f} Hz, {} channels, {:.2f} s",
                                                  codec, Number(stream, "sample_rate"),
                                                  stream.value("channels", 0), seconds));
        }
    }
    return summary;
}

}  // namespace quillora
