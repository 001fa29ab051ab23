/*
 * Fills a randomly named file beside the target, flushes it to disk and then gives it the final
 * name. Both public functions share that first half through WriteTemporary and differ in the last
 * step: one renames over the target, the other hard-links to a name that must be free. An empty
 * optional means success, otherwise it holds the system's error text. After the name is taken the
 * folder is flushed too.
 */
#include "protocol/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <random>

namespace protocol {
namespace fs = std::filesystem;
namespace {

// Call it straight after the failing call: a close or unlink in between can overwrite errno.
std::string ErrnoText() {
    return std::strerror(errno);
}

bool WriteAll(int fd, std::span<const std::uint8_t> bytes) {
    const std::uint8_t* data = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        // write may take fewer bytes than asked: if 4 of 10 are taken, the next turn sends 6 from
        // data + 4. An empty span never gets here and counts as written.
        ssize_t written = ::write(fd, data, left);
        if (written < 0) {
            // A signal came before any byte was taken, so the same range is tried again.
            if (errno == EINTR) continue;
            return false;
        }
        data += written;
        left -= static_cast<std::size_t>(written);
    }
    return true;
}

fs::path FolderOf(const fs::path& file) {
    // A bare name such as "a.txt" has an empty parent; "." keeps the temporary file on the same
    // file system, which rename and link need.
    return file.parent_path().empty() ? fs::path(".") : file.parent_path();
}

// A new file next to `file` under a name nobody else can have picked; never
// follows a link planted under that name.
int CreateTemporary(const fs::path& file, FileAccess access, fs::path& temporary) {
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device random;
    const mode_t mode = access == FileAccess::OwnerOnly ? 0600 : 0666;
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string suffix = ".tmp-";
        // sizeof counts the closing zero byte as well, hence the minus 1.
        for (int i = 0; i < 8; ++i) suffix += kLetters[random() % (sizeof kLetters - 1)];
        temporary = FolderOf(file) / (file.filename().string() + suffix);
        int fd =
            ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        // Only a taken name is worth another try; a missing folder or a refused permission would
        // fail the same way again.
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

// The temporary file with all the bytes on disk, or the reason it is not.
std::optional<std::string> WriteTemporary(const fs::path& file, std::span<const std::uint8_t> bytes,
                                          FileAccess access, fs::path& temporary) {
    int fd = CreateTemporary(file, access, temporary);
    if (fd < 0) return ErrnoText();
    bool written = WriteAll(fd, bytes) && ::fsync(fd) == 0;
    // Read before close, which can set errno itself.
    std::string error = written ? "" : ErrnoText();
    // close can still report a failed write; an earlier error keeps precedence as the reason.
    if (::close(fd) != 0 && written) {
        written = false;
        error = ErrnoText();
    }
    if (!written) {
        ::unlink(temporary.c_str());
        return error;
    }
    return std::nullopt;
}

// The new name itself is durable only once the folder is flushed.
void SyncFolder(const fs::path& file) {
    // A failure here is not reported: the file already has its name, so the callers answer
    // success.
    int fd = ::open(FolderOf(file).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

}  // namespace

std::optional<std::string> WriteFileAtomically(const fs::path& file,
                                               std::span<const std::uint8_t> bytes,
                                               FileAccess access) {
    fs::path temporary;
    if (auto error = WriteTemporary(file, bytes, access, temporary)) return error;
    if (::rename(temporary.c_str(), file.c_str()) != 0) {
        // Kept before unlink can change errno.
        std::string error = ErrnoText();
        ::unlink(temporary.c_str());
        return error;
    }
    SyncFolder(file);
    return std::nullopt;
}

std::optional<std::string> CreateFileAtomically(const fs::path& file,
                                                std::span<const std::uint8_t> bytes,
                                                FileAccess access) {
    fs::path temporary;
    if (auto error = WriteTemporary(file, bytes, access, temporary)) return error;
    // A hard link takes the name only if it is free, where a rename would replace.
    const int linked = ::link(temporary.c_str(), file.c_str());
    // Saved for the same reason; the unlink removes only the extra name, so a linked file lives on
    // under its final one.
    const int linkError = errno;
    ::unlink(temporary.c_str());
    if (linked != 0 && linkError != EEXIST) return std::string(std::strerror(linkError));
    if (linked == 0) SyncFolder(file);
    return std::nullopt;
}

}  // namespace protocol
