/*
 * Replaces a file's content in one step: the bytes go to a temporary file, are flushed to disk,
 * and only then is that file renamed over the target. A failure up to and including the rename
 * removes the temporary and leaves the old file as it was. The caller gets nullopt on success,
 * else the system's error text.
 */
#include "platform/engine/atomic_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace engine {
namespace {

std::string ErrnoText() {
    return std::strerror(errno);
}

bool WriteAll(int fd, std::span<const std::uint8_t> bytes) {
    const std::uint8_t* data = bytes.data();
    std::size_t left = bytes.size();
    // write may take fewer bytes than offered: if it accepts 4096 of 10000, the next round offers
    // the other 5904.
    while (left > 0) {
        ssize_t written = ::write(fd, data, left);
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += written;
        left -= static_cast<std::size_t>(written);
    }
    return true;
}

}  // namespace

std::optional<std::string> WriteFileAtomically(const std::filesystem::path& file,
                                               std::span<const std::uint8_t> bytes) {
    const auto folder =
        file.parent_path().empty() ? std::filesystem::path(".") : file.parent_path();
    // In the target's own folder, since rename cannot cross file systems.
    std::string pattern = (folder / (file.filename().string() + ".XXXXXX")).string();
    std::vector<char> temp(pattern.begin(), pattern.end());
    temp.push_back('\0');
    int fd = ::mkstemp(temp.data());
    if (fd < 0) return ErrnoText();
    bool written = WriteAll(fd, bytes) && ::fsync(fd) == 0;
    // Taken before close and unlink, which may overwrite errno.
    std::string error = written ? "" : ErrnoText();
    // close runs either way, but its error counts only when none came before it.
    if (::close(fd) != 0 && written) {
        written = false;
        error = ErrnoText();
    }
    if (written && ::rename(temp.data(), file.c_str()) != 0) {
        written = false;
        error = ErrnoText();
    }
    if (!written) {
        ::unlink(temp.data());
        return error;
    }
    // The rename itself is durable only once the folder is flushed.
    int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    return std::nullopt;
}

}  // namespace engine
