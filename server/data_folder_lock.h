#pragma once
// Keeps a second service off a data folder in use: an exclusive lock on
// "<data>/lock", released by the system even when the holder crashes.
#include <filesystem>
#include <string>

namespace server {

class DataFolderLock {
  public:
    DataFolderLock() = default;
    ~DataFolderLock();
    DataFolderLock(const DataFolderLock&) = delete;
    DataFolderLock& operator=(const DataFolderLock&) = delete;

    bool Acquire(const std::filesystem::path& dataDir, std::string* error);

  private:
    int _fd = -1;
};

}  // namespace server
