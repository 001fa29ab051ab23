#include "server/data_folder_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace server {

DataFolderLock::~DataFolderLock() {
    if (_fd >= 0) ::close(_fd);
}

bool DataFolderLock::Acquire(const std::filesystem::path& dataDir, FolderUse use,
                             std::string* error) {
    auto path = dataDir / "lock";
    _fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (_fd < 0) {
        if (error) *error = "cannot open " + path.string();
        return false;
    }
    // flock works across the clients of a network file system too (Linux's NFS
    // client takes it as a lock on the server).
    if (::flock(_fd, (use == FolderUse::Alone ? LOCK_EX : LOCK_SH) | LOCK_NB) != 0) {
        if (error) {
            *error = dataDir.string() + (use == FolderUse::Alone
                                             ? " is in use by another service"
                                             : " is in use by a service with its own database");
        }
        ::close(_fd);
        _fd = -1;
        return false;
    }
    return true;
}

}  // namespace server
