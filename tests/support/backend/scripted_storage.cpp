/*
 * Turns uploads, address lookups and deletes into requests submitted to ScriptedServices, each
 * with a closure that works on the shared object map once the request is answered from the model.
 * Access is checked inside the closure, so the account signed in at that moment decides, not the
 * one that made the call. Refusals are thrown as ServiceException, which Submit turns into a
 * failed task.
 */
#include "tests/support/backend/scripted_storage.h"

#include <fstream>
#include <sstream>

#include "platform/backend/service_exception.h"
#include "platform/engine/file_address.h"
#include "platform/engine/settings.h"
#include "protocol/percent_encoding.h"
#include "tests/support/backend/scripted_services.h"

namespace testing_support {
namespace {

// Splits at every slash and keeps empty parts: "albums/a1/p.jpg" gives three segments, "a//b"
// gives "a", "" and "b", and an empty path gives one empty segment.
std::vector<std::string> Segments(const std::string& path) {
    std::vector<std::string> segments;
    std::size_t start = 0;
    for (std::size_t slash; (slash = path.find('/', start)) != std::string::npos;
         start = slash + 1) {
        segments.push_back(path.substr(start, slash - start));
    }
    segments.push_back(path.substr(start));
    return segments;
}

// Uploads and deletes as the service's rules allow them.
void CheckWrite(ScriptedServices& services, protocol::AccessRules& rules, const std::string& path) {
    const std::string uid = services.SignedInUid();
    if (!rules.MayWriteFile(Segments(path), uid)) throw backend::ServiceException(403, "Forbidden");
}

// The reference points into the map, so it must not be used after that object is erased.
const StoredObject& Existing(ScriptedServices& services, const std::string& path) {
    auto it = services.StoredObjects().find(path);
    if (it == services.StoredObjects().end()) {
        throw backend::ServiceException(404, "Object \"" + path + "\" does not exist.");
    }
    return it->second;
}

}  // namespace

backend::Task<backend::StorageMetadata> ScriptedStorage::PutFileAsync(
    const std::string& path, const std::string& fileAddress) {
    auto services = _services.lock();
    if (!services) return backend::CanceledTask<backend::StorageMetadata>();
    // The closure is stored in the services' own entries, so it holds a plain pointer; a shared
    // one would form a cycle that keeps the services alive.
    auto* raw = services.get();
    return services->Submit<backend::StorageMetadata>(
        {RequestKind::StoragePutFile, path, fileAddress}, [raw, path, fileAddress] {
            CheckWrite(*raw, raw->_accessRules, path);
            std::filesystem::path file;
            std::string error;
            if (!engine::PathFromFileAddress(fileAddress, file, error)) {
                throw backend::ServiceException(0, error);
            }
            std::ifstream in(file, std::ios::binary);
            if (!in) throw backend::ServiceException(0, "cannot read " + file.string());
            std::stringstream bytes;
            bytes << in.rdbuf();
            // Reached only after the access, address and open checks, so an upload refused by one
            // of them leaves an object already stored at this path as it was.
            auto& object = raw->StoredObjects()[path];
            object.bytes = bytes.str();
            // The entry exists by now and is counted, so the first upload into an empty map gets
            // "token-1".
            object.token = "token-" + std::to_string(raw->StoredObjects().size());
            backend::StorageMetadata metadata;
            metadata.path = path;
            metadata.bucket = engine::Settings::Current().backend.storageBucket;
            metadata.size = static_cast<std::int64_t>(object.bytes.size());
            metadata.downloadTokens = {object.token};
            return metadata;
        });
}

backend::Task<std::string> ScriptedStorage::GetDownloadUrlAsync(const std::string& path) {
    auto services = _services.lock();
    if (!services) return backend::CanceledTask<std::string>();
    auto* raw = services.get();
    return services->Submit<std::string>(
        {RequestKind::StorageGetDownloadUrl, path, ""},
        [raw, path] {
            // The address comes with the metadata, which only the album's owner reads.
            const std::string uid = raw->SignedInUid();
            const auto segments = Segments(path);
            // Checked before the object is looked up, so a stranger gets 403 even for a path that
            // holds nothing. An album nobody has written to has no owner, and that compares
            // unequal to every uid.
            if (uid.empty() || segments.size() < 3 || segments[0] != "albums" ||
                raw->AlbumOwner(segments[1]) != uid) {
                throw backend::ServiceException(uid.empty() ? 401 : 403, "Permission denied");
            }
            const auto& object = Existing(*raw, path);
            return "https://storage.test/v0/b/" +
                   protocol::PercentEncode(engine::Settings::Current().backend.storageBucket) +
                   "/o/" + protocol::PercentEncode(path) + "?alt=media&token=" + object.token;
        },
        [](const std::string& url) { return url; });
}

backend::Task<void> ScriptedStorage::DeleteAsync(const std::string& path) {
    auto services = _services.lock();
    if (!services) return backend::CanceledTask<void>();
    auto* raw = services.get();
    return services->Submit<void>({RequestKind::StorageDelete, path, ""}, [raw, path] {
        // Comes before the write rules so that a signed-out caller gets 401 and not their 403.
        if (raw->SignedInUid().empty()) throw backend::ServiceException(401, "Sign-in required");
        CheckWrite(*raw, raw->_accessRules, path);
        // Called only for its 404 when nothing is stored at the path; the object itself is not
        // needed.
        Existing(*raw, path);
        raw->StoredObjects().erase(path);
        return std::monostate{};
    });
}

}  // namespace testing_support
