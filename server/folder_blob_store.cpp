#include "server/folder_blob_store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>

#include "server/crypto.h"

namespace server {
namespace {

// Far longer than any upload goes without a byte: the HTTP server closes idle
// connections well before.
constexpr std::chrono::hours kAbandonedPartAge(1);

// On disk before the record that names it: a power loss leaves no record of a
// file cut short.
bool Sync(const std::filesystem::path& path, int flags) {
    int fd = ::open(path.c_str(), flags | O_CLOEXEC);
    if (fd < 0) return false;
    bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}

class FolderUpload final : public BlobUpload {
  public:
    explicit FolderUpload(std::filesystem::path folder)
        : _folder(std::move(folder)),
          _part(_folder / (RandomHex(16) + ".part")),
          _out(_part, std::ios::binary) {}
    ~FolderUpload() override {
        if (_finished) return;
        _out.close();
        std::error_code ec;
        std::filesystem::remove(_part, ec);
    }
    FolderUpload(const FolderUpload&) = delete;
    FolderUpload& operator=(const FolderUpload&) = delete;

    bool Write(std::string_view bytes) override {
        _out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return static_cast<bool>(_out);
    }

    std::optional<std::string> Finish() override {
        _out.close();
        if (!_out || !Sync(_part, O_RDONLY)) return std::nullopt;
        std::string key = RandomHex(16);
        std::error_code ec;
        std::filesystem::rename(_part, _folder / key, ec);
        if (ec) return std::nullopt;
        _finished = true;
        if (!Sync(_folder, O_RDONLY | O_DIRECTORY)) {
            std::filesystem::remove(_folder / key, ec);
            return std::nullopt;
        }
        return key;
    }

  private:
    const std::filesystem::path _folder;
    const std::filesystem::path _part;
    std::ofstream _out;
    bool _finished = false;
};

class FolderReader final : public BlobReader {
  public:
    explicit FolderReader(std::ifstream in) : _in(std::move(in)) {}

    std::optional<std::size_t> Read(std::uint64_t offset, std::span<char> buffer) override {
        // A read that reached the end left the stream failed.
        _in.clear();
        _in.seekg(static_cast<std::streamoff>(offset));
        _in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
        if (_in.bad()) return std::nullopt;
        return static_cast<std::size_t>(_in.gcount());
    }

  private:
    std::ifstream _in;
};

}  // namespace

std::unique_ptr<FolderBlobStore> FolderBlobStore::Open(const std::filesystem::path& folder,
                                                       std::string* error) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) {
        if (error) *error = "cannot create " + folder.string();
        return nullptr;
    }
    ::chmod(folder.c_str(), 0700);
    // The folder may be shared by the processes of a deployment, so a part
    // file written to lately is another process's upload in progress and stays.
    const auto now = std::filesystem::file_time_type::clock::now();
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        if (entry.path().extension() != ".part") continue;
        auto written = entry.last_write_time(ec);
        if (!ec && now - written > kAbandonedPartAge) std::filesystem::remove(entry.path(), ec);
    }
    return std::unique_ptr<FolderBlobStore>(new FolderBlobStore(folder));
}

std::unique_ptr<BlobUpload> FolderBlobStore::StartUpload() {
    return std::make_unique<FolderUpload>(_folder);
}

std::unique_ptr<BlobReader> FolderBlobStore::Open(const std::string& key) {
    std::ifstream in(_folder / key, std::ios::binary);
    if (!in) return nullptr;
    return std::make_unique<FolderReader>(std::move(in));
}

bool FolderBlobStore::Remove(const std::string& key) {
    std::error_code ec;
    return std::filesystem::remove(_folder / key, ec);
}

}  // namespace server
