#pragma once
// Where the stored files' bytes live, apart from their records (file_store): a
// folder (shared by the processes of a deployment) or, past one machine, an
// object store. A blob is written once, whole, under a key the store chooses,
// and never changes: new bytes for a file are a new blob.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace server {

// The bytes of one upload as they arrive. None of them is a blob before
// Finish: dropped unfinished, the upload leaves nothing.
class BlobUpload {
  public:
    virtual ~BlobUpload() = default;
    // False when the store cannot keep them; Finish then fails too.
    virtual bool Write(std::string_view bytes) = 0;
    // The new blob's key once every byte is durable and readable; nullopt on failure.
    virtual std::optional<std::string> Finish() = 0;
};

class BlobReader {
  public:
    virtual ~BlobReader() = default;
    // Bytes from `offset` into `buffer`, fewer only at the blob's end; nullopt on failure.
    virtual std::optional<std::size_t> Read(std::uint64_t offset, std::span<char> buffer) = 0;
};

// Thread-safe: uploads, reads and removals of different blobs run at once.
class BlobStore {
  public:
    virtual ~BlobStore() = default;
    virtual std::unique_ptr<BlobUpload> StartUpload() = 0;
    // nullptr when no such blob is stored.
    virtual std::unique_ptr<BlobReader> Open(const std::string& key) = 0;
    // False when no such blob was stored.
    virtual bool Remove(const std::string& key) = 0;
};

}  // namespace server
