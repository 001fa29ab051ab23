#pragma once
// Keeps services that must not share a data folder off it: a lock on
// "<data>/lock", released by the system even when the holder crashes. A
// service whose database is in the folder (SQLite) holds it alone; the
// processes of a deployment whose database runs elsewhere share it, and
// keep a service of the first kind off it while any of them runs.
#include <filesystem>
#include <string>

namespace server {

enum class FolderUse {
    Alone,   // the database lives in the folder: one process only
    Shared,  // only files and keys live in it: any number of processes
};

class DataFolderLock {
  public:
    DataFolderLock() = default;
    ~DataFolderLock();
    DataFolderLock(const DataFolderLock&) = delete;
    DataFolderLock& operator=(const DataFolderLock&) = delete;

    bool Acquire(const std::filesystem::path& dataDir, FolderUse use, std::string* error);

  private:
    int _fd = -1;
};

}  // namespace server
