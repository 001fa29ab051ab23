/*
 * Serves one bucket of files over HTTP, storing uploads in a FileStore and answering reads and
 * deletions by object name. Upload checks the bucket and the caller, settles name and write access
 * before keeping any file bytes, streams them into a BlobUpload while counting and hashing, and
 * commits only a complete body. Get and Delete share ReadObjectRequest, which yields the name, its
 * segments and the caller's uid. Writes and deletions go by the access rules, reads by a download
 * token or ownership of the album. A helper that returns false has already sent the reply, so its
 * caller must not send another.
 */
#include "server/storage_api.h"

#include <span>

#include "protocol/base64.h"
#include "protocol/database_keys.h"
#include "server/crypto.h"
#include "server/http_replies.h"
#include "server/json_fields.h"
#include "server/md5_digest.h"
#include "server/multipart_related.h"
#include "server/request_body.h"

namespace server {
namespace {

constexpr std::size_t kMaxNameBytes = 1024;

// "albums/<id>/0.jpg" into its segments; false for names no file may have.
bool SplitName(const std::string& name, std::vector<std::string>& segments) {
    // The segments are complete only when the result is true; a refused name may leave some of
    // them behind.
    segments.clear();
    if (name.empty() || name.size() > kMaxNameBytes) return false;
    std::size_t start = 0;
    // The "<=" gives a trailing slash one more round: for "a/" the start reaches 2, the size, and
    // the empty last segment gets the name refused. For "a" the start also becomes 2, past the
    // size of 1, and the loop ends.
    while (start <= name.size()) {
        auto end = std::min(name.find('/', start), name.size());
        std::string segment = name.substr(start, end - start);
        if (segment.empty() || segment == "." || segment == "..") return false;
        // Unsigned, because where char is signed the bytes of non-ASCII UTF-8 text would be
        // negative and count as control characters.
        for (unsigned char c : segment) {
            if (c < 0x20 || c == 0x7F) return false;
        }
        segments.push_back(std::move(segment));
        start = end + 1;
    }
    // The second segment is what Get looks up as an album id, so it has to be a valid database
    // key. A name of one segment has none to check.
    return segments.size() < 2 || protocol::IsValidKey(segments[1]);
}

// Reads the body to its end and discards it, so that no unread bytes stand where a persistent
// connection expects the next request.
void Drain(const httplib::ContentReader& reader) {
    reader([](const char*, std::size_t) { return true; });
}

// Streams the body into the upload: Ok, TooLarge (past the limit) or Broken
// (cut short, or the store failed).
BodyRead StreamToBlob(const httplib::Request& req, const httplib::ContentReader& reader,
                      std::uint64_t limit, BlobUpload& upload, StoredFile& file) {
    Md5Digest md5;
    // A declared length past the limit settles the outcome before the first byte, and nothing is
    // written.
    bool tooLarge = req.has_header("Content-Length") &&
                    req.get_header_value<std::uint64_t>("Content-Length") > limit;
    bool kept = true;
    std::uint64_t dropped = 0;
    bool read = reader([&](const char* data, std::size_t size) {
        // Once set, tooLarge stays set. With a limit of 100 and pieces of 60 bytes, the first is
        // kept and the second, reaching 120, is dropped; exactly 100 would pass. Dropping goes on
        // up to kMostDroppedBytes, then the false result stops the reading.
        if (tooLarge || file.size + size > limit) {
            tooLarge = true;
            dropped += size;
            return dropped <= kMostDroppedBytes;
        }
        // After one failed write no further write is tried, but the body is still read to its end.
        kept = kept && upload.Write({data, size});
        md5.Add({data, size});
        file.size += size;
        return true;
    });
    file.md5 = protocol::Base64Encode(md5.Finish());
    // TooLarge is tested first, because giving up on an oversized body also makes `read` false.
    return tooLarge ? BodyRead::TooLarge : (read && kept) ? BodyRead::Ok : BodyRead::Broken;
}

}  // namespace

StorageApi::StorageApi(StorageApiSetup setup) : _setup(setup) {}

// The handlers capture `this`, so this object must outlive the server's use of them. Upload takes
// a content reader to stream its body, and "(.+)" lets an object name contain slashes.
void StorageApi::Register(HttpRoutes& server) {
    server.Post(R"(/v0/b/([^/]+)/o)",
                [this](const httplib::Request& req, httplib::Response& res,
                       const httplib::ContentReader& reader) { Upload(req, res, reader); });
    server.Get(R"(/v0/b/([^/]+)/o/(.+))", [this](const auto& req, auto& res) { Get(req, res); });
    server.Delete(R"(/v0/b/([^/]+)/o/(.+))",
                  [this](const auto& req, auto& res) { Delete(req, res); });
}

// Leaves object.uid empty for a request without a credential; whether that is enough is for Get
// and Delete to decide.
bool StorageApi::ReadObjectRequest(const httplib::Request& req, httplib::Response& res,
                                   ObjectRequest& object) const {
    if (req.matches[1].str() != _setup.bucket) {
        ReplyPlainError(res, 404, "No such bucket");
        return false;
    }
    object.name = req.matches[2].str();
    if (!SplitName(object.name, object.segments)) {
        ReplyPlainError(res, 400, "Invalid object name");
        return false;
    }
    return Caller(req, res, object.uid);
}

bool StorageApi::Caller(const httplib::Request& req, httplib::Response& res,
                        std::string& uid) const {
    std::string token = BearerToken(req);
    // No credential is not an error here. The uid is left untouched, so it must come in empty.
    if (token.empty()) return true;
    // Qualified because inside this class the plain name means the method.
    server::Caller caller;
    if (_setup.tokens.Check(token, caller) != IdTokenCheck::Valid) {
        ReplyPlainError(res, 401, "Invalid or expired credential");
        return false;
    }
    uid = caller.uid;
    return true;
}

// The 64-bit numbers go out as strings, since many JSON readers hold numbers as doubles, exact
// only up to 2^53. The result includes the download token, so access must be settled before it is
// sent.
nlohmann::json StorageApi::Metadata(const StoredFile& file) const {
    return {{"name", file.name},
            {"bucket", _setup.bucket},
            {"generation", std::to_string(file.generation)},
            {"metageneration", "1"},
            {"contentType", file.contentType},
            {"size", std::to_string(file.size)},
            {"md5Hash", file.md5},
            {"timeCreated", FormatRfc3339(file.created)},
            {"updated", FormatRfc3339(file.updated)},
            {"downloadTokens", file.downloadToken}};
}

void StorageApi::Upload(const httplib::Request& req, httplib::Response& res,
                        const httplib::ContentReader& reader) {
    // For refusals made while the body is still unread. After the reader has run, the code replies
    // directly instead.
    auto refuse = [&](int status, std::string_view message) {
        Drain(reader);
        ReplyPlainError(res, status, message);
    };
    if (req.matches[1].str() != _setup.bucket) return refuse(404, "No such bucket");
    std::string uid;
    // Caller has already replied, so only the body is left to deal with.
    if (!Caller(req, res, uid)) return Drain(reader);
    if (uid.empty()) return refuse(401, "Sign-in required");

    StoredFile file;
    file.name = req.get_param_value("name");
    file.contentType = req.get_header_value("Content-Type");
    std::vector<std::string> segments;
    auto upload = _setup.files.StartUpload();
    bool multipart = req.get_header_value("X-Goog-Upload-Protocol") == "multipart" ||
                     file.contentType.rfind("multipart/related", 0) == 0;
    if (multipart) {
        // At this point contentType is still the request's own header, which carries the boundary;
        // the file's type replaces it once the second part begins.
        auto boundary = MultipartBoundary(file.contentType);
        if (!boundary) return refuse(400, "Malformed multipart upload");
        std::string metadata;
        bool kept = true;
        Md5Digest md5;
        int refusal = 0;
        const char* refusalText = "";
        MultipartReader parts(
            *boundary,
            [&](std::size_t index, const std::string& type) {
                // Part 0 is the metadata and part 1 the file; a third part is turned down.
                if (index != 1) return index == 0;
                // The metadata is in: name and access are settled before any byte is kept.
                auto fields = ParseJson(metadata);
                // A name in the metadata wins over the "name" query parameter. The type comes from
                // the metadata, else from the part's own header.
                if (auto name = GetString(fields, "name")) file.name = *name;
                file.contentType = GetString(fields, "contentType").value_or(type);
                if (!SplitName(file.name, segments)) {
                    refusal = 400;
                    refusalText = "Invalid object name";
                } else if (!_setup.rules.MayWriteFile(segments, uid)) {
                    refusal = 403;
                    refusalText = "Forbidden";
                }
                return refusal == 0;
            },
            [&](std::size_t index, std::string_view bytes) {
                // The metadata is gathered in memory, so its size is bounded separately from the
                // file's.
                if (index == 0) {
                    metadata.append(bytes);
                    return metadata.size() <= kSmallBodyLimit;
                }
                // Counts the file's bytes alone, without metadata or boundaries. The test comes
                // before the write, so nothing past the limit is stored.
                if (file.size + bytes.size() > _setup.maxUploadBytes) {
                    refusal = 413;
                    refusalText = "File too large";
                    return false;
                }
                kept = upload->Write(bytes);
                md5.Add(bytes);
                file.size += bytes.size();
                return kept;
            });
        bool read = reader([&](const char* data, std::size_t size) {
            return parts.Feed({data, size});
        });
        bool whole = read && parts.Finished() && parts.Parts() == 2;
        // The order matters: a refusal or a failed write also cuts the parsing short, and testing
        // `whole` first would report either as a malformed upload.
        if (refusal != 0) return ReplyPlainError(res, refusal, refusalText);
        if (!kept) return ReplyPlainError(res, 500, "Cannot store the file");
        if (!whole) return ReplyPlainError(res, 400, "Malformed multipart upload");
        file.md5 = protocol::Base64Encode(md5.Finish());
    } else {
        // Nothing has been read yet, so these refusals still drain the body.
        if (!SplitName(file.name, segments)) return refuse(400, "Invalid object name");
        if (!_setup.rules.MayWriteFile(segments, uid)) return refuse(403, "Forbidden");
        // The reader has run by the time this returns, hence the direct replies below.
        switch (StreamToBlob(req, reader, _setup.maxUploadBytes, *upload, file)) {
            case BodyRead::Ok:
                break;
            case BodyRead::TooLarge:
                return ReplyPlainError(res, 413, "File too large");
            case BodyRead::Broken:
                return ReplyPlainError(res, 400, "Upload cut short");
        }
    }
    if (file.contentType.empty()) file.contentType = "application/octet-stream";
    auto stored = _setup.files.Commit(file, *upload, _setup.clock.NowMillis());
    if (!stored) return ReplyPlainError(res, 500, "Cannot store the file");
    // Replies from the record Commit returned, not from the local one filled in above.
    ReplyJson(res, 200, Metadata(*stored));
}

void StorageApi::Get(const httplib::Request& req, httplib::Response& res) {
    ObjectRequest object;
    if (!ReadObjectRequest(req, res, object)) return;
    const auto& [name, segments, uid] = object;
    // A missing file is not reported yet: a caller without access gets the same reply whether or
    // not the object exists.
    auto file = _setup.files.Find(name);
    bool tokenMatches = file && req.has_param("token") &&
                        SecretEquals(req.get_param_value("token"), file->downloadToken);
    // The album's owner reads with an ID token alone, as with the metadata below.
    bool owner = !uid.empty() && segments.size() >= 3 && segments[0] == "albums" &&
                 _setup.owners.Owner(segments[1]) == uid;
    if (req.get_param_value("alt") == "media") {
        if (!tokenMatches && !owner) return ReplyPlainError(res, 404, "No such object");
        if (!file) return ReplyPlainError(res, 404, "No such object");
        // Shared, because the provider below runs after this method has returned and must be
        // copyable to fit a std::function.
        std::shared_ptr<BlobReader> bytes = _setup.files.OpenBytes(*file);
        if (!bytes) return ReplyPlainError(res, 404, "No such object");
        // The status stays unset so that the HTTP layer answers 206 for a range.
        res.set_content_provider(
            file->size, file->contentType,
            [bytes](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                // The HTTP layer calls again with a new offset until all is sent. With full reads,
                // 200000 bytes go out as three pieces of 65536 and one of 3392. An error or an
                // empty read returns false and ends the transfer.
                char buffer[64 << 10];
                auto got = bytes->Read(offset, std::span(buffer, std::min(length, sizeof buffer)));
                return got && *got > 0 && sink.write(buffer, *got);
            });
        return;
    }
    // Metadata: for a download token's holder or the album's owner.
    if (!tokenMatches && !owner) {
        // 401 when the request offered neither an ID token nor a download token, 403 when what it
        // offered does not suffice.
        return ReplyPlainError(res, uid.empty() && !req.has_param("token") ? 401 : 403,
                               "Permission denied");
    }
    // Only the album's owner can get here without a file, since a token match requires one.
    if (!file) return ReplyPlainError(res, 404, "No such object");
    ReplyJson(res, 200, Metadata(*file));
}

// Needs a signed-in caller who passes the same write rule as an upload; a download token gives no
// right to delete.
void StorageApi::Delete(const httplib::Request& req, httplib::Response& res) {
    ObjectRequest object;
    if (!ReadObjectRequest(req, res, object)) return;
    const auto& [name, segments, uid] = object;
    if (uid.empty()) return ReplyPlainError(res, 401, "Sign-in required");
    if (!_setup.rules.MayWriteFile(segments, uid)) return ReplyPlainError(res, 403, "Forbidden");
    if (!_setup.files.Remove(name)) return ReplyPlainError(res, 404, "No such object");
    res.status = 204;
}

}  // namespace server
