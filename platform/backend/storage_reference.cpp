/*
 * Builds object paths and passes requests on to the storage. Child gives a new reference and
 * checks nothing; the name is checked in Run, which each request passes through before it reaches
 * the storage.
 */
#include "platform/backend/storage_reference.h"

#include <algorithm>
#include <utility>

#include "platform/backend/service_exception.h"
#include "platform/backend/storage.h"
#include "platform/backend/task_completion_source.h"

namespace backend {
namespace {

// Counted in bytes, so a non-ASCII character in UTF-8 uses up two to four.
constexpr std::size_t kMaxNameBytes = 1024;

bool IsValidName(const std::string& path) {
    return !path.empty() && path.size() <= kMaxNameBytes &&
           std::none_of(path.begin(), path.end(), [](char c) {
               // Where char is signed, UTF-8 bytes from 0x80 up are negative and would pass for
               // control characters without this cast.
               auto u = static_cast<unsigned char>(c);
               return u < 0x20 || u == 0x7F;
           });
}

}  // namespace

StorageReference::StorageReference(std::weak_ptr<Storage> storage, std::string path)
    : _storage(std::move(storage)), _path(std::move(path)) {}

StorageReference StorageReference::Child(std::string_view path) const {
    std::string joined = _path;
    std::size_t start = 0;
    // Empty segments are dropped: "/a//b/" below "x" gives "x/a/b". At the last segment end is
    // path.size(), so start moves past it and the loop stops.
    while (start <= path.size()) {
        std::size_t end = std::min(path.find('/', start), path.size());
        if (end > start) {
            if (!joined.empty()) joined += '/';
            joined.append(path.substr(start, end - start));
        }
        start = end + 1;
    }
    return {_storage, std::move(joined)};
}

std::string StorageReference::Name() const {
    auto slash = _path.rfind('/');
    return slash == std::string::npos ? _path : _path.substr(slash + 1);
}

template <typename T, typename F>
Task<T> StorageReference::Run(F request) const {
    // The root's empty path is refused here too, with code 400 and no call to the storage.
    if (!IsValidName(_path)) {
        return FailedTask<T>(
            std::make_shared<ServiceException>(400, "Invalid object name \"" + _path + "\""));
    }
    // The strong reference keeps the storage alive while request starts the operation.
    auto storage = _storage.lock();
    if (!storage) return CanceledTask<T>();
    return request(*storage);
}

// Capturing by reference works because Run calls the lambda before it returns.
Task<StorageMetadata> StorageReference::PutFileAsync(const std::string& fileAddress) const {
    return Run<StorageMetadata>(
        [&](Storage& storage) { return storage.PutFileAsync(_path, fileAddress); });
}

Task<std::string> StorageReference::GetDownloadUrlAsync() const {
    return Run<std::string>([&](Storage& storage) { return storage.GetDownloadUrlAsync(_path); });
}

Task<void> StorageReference::DeleteAsync() const {
    return Run<void>([&](Storage& storage) { return storage.DeleteAsync(_path); });
}

}  // namespace backend
