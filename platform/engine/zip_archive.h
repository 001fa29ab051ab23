#pragma once
// Reading ZIP archives entry by entry. The caller walks the entries in archive
// order and decides for each one: skip folders, skip (and log) names that could
// reach outside the destination, stop at the first failure. Not thread-safe: one
// archive belongs to one thread; separate archives may be used on any thread.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class ZipArchive {
  public:
    struct Entry {
        std::string name;  // as stored, folders joined by "/"
        bool isDirectory = false;
        std::uint64_t size = 0;  // uncompressed bytes

        // False for names that would not stay inside the folder they are joined
        // to: empty, absolute, with a ".." segment, a backslash or a drive letter.
        bool HasSafeName() const;
    };

    ZipArchive();
    ~ZipArchive();  // closes the archive
    ZipArchive(const ZipArchive&) = delete;
    ZipArchive& operator=(const ZipArchive&) = delete;

    // Both close what was open before. False with the reason in `error`; the
    // archive is then closed.
    bool OpenBytes(std::vector<std::uint8_t> bytes, std::string& error);
    bool OpenFile(const std::filesystem::path& file, std::string& error);
    void Close();
    bool IsOpen() const;

    std::size_t EntryCount() const;  // 0 when closed
    bool GetEntry(std::size_t index, Entry& entry, std::string& error) const;

    // Writes a file entry's data to `destination`, replacing a file there. The
    // folder must exist: none is created. The data is read whole and its checksum
    // checked before the file is written (atomically), so a failure leaves no half
    // file and an existing file as it was. Folders and entries without a safe name
    // are refused. The bytes inflated are counted across the archive's entries,
    // whatever their headers declare, and reading stops at the settings'
    // zipInflatedBytes.
    bool Extract(std::size_t index, const std::filesystem::path& destination, std::string& error);
    // Lowers this archive's cap on inflated bytes below the settings' one.
    void LimitInflatedBytes(std::uint64_t bytes) { _limit = bytes; }

  private:
    struct Archive;
    std::unique_ptr<Archive> _archive;
    std::uint64_t _inflated = 0;  // by Extract since the archive was opened
    std::uint64_t _limit = UINT64_MAX;
};

}  // namespace engine
