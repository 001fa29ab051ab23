/*
 * Uploads, deletes and finds the download addresses of stored objects over HTTP. Send adds the ID
 * token from RestAuth and makes each request, with failures reported through ServiceFailure. An
 * upload chains three steps: read the local file, send its bytes, parse the metadata in the
 * answer; a failure in one skips the rest. A download address is built from the same kind of
 * metadata, fetched first for its token.
 */
#include "platform/backend/rest/rest_storage.h"
#include "protocol/outside_json.h"

#include <algorithm>
#include <cctype>
#include <nlohmann/json.hpp>
#include <utility>

#include "platform/backend/rest/rest_auth.h"
#include "platform/backend/rest/rest_call.h"
#include "platform/backend/rest/rest_errors.h"
#include "platform/backend/service_exception.h"
#include "protocol/percent_encoding.h"

namespace backend {
namespace {

std::string ContentTypeOf(const std::string& path) {
    // "photos/A.JPG" gives ".JPG", lowered to ".jpg" and so "image/jpeg". Without a dot, the min
    // turns npos into the path's length, the extension is empty and the general type is used.
    std::string extension = path.substr(std::min(path.rfind('.'), path.size()));
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (extension == ".jpg" || extension == ".jpeg") return "image/jpeg";
    if (extension == ".png") return "image/png";
    if (extension == ".mp4") return "video/mp4";
    if (extension == ".json") return "application/json";
    if (extension == ".zip") return "application/zip";
    return "application/octet-stream";
}

StorageMetadata MetadataOf(const HttpResponse& response) {
    auto json = protocol::ParseJson(response.body);
    if (!json.is_object()) throw Exception("The storage answered without the object's metadata");
    StorageMetadata metadata;
    metadata.path = TextField(json, "name");
    metadata.bucket = TextField(json, "bucket");
    metadata.contentType = TextField(json, "contentType");
    metadata.md5Hash = TextField(json, "md5Hash");
    try {
        // The size is expected as text, so "2048" gives 2048. A field that is missing, not text or
        // out of range makes stoll throw and counts as 0.
        metadata.size = std::stoll(TextField(json, "size"));
    } catch (const std::exception&) {
        metadata.size = 0;
    }
    std::string tokens = TextField(json, "downloadTokens");
    // Splits at commas and skips empty pieces: "a,,b" gives a and b. The min makes the last piece
    // end at the end of the text.
    for (std::size_t start = 0; start < tokens.size();) {
        std::size_t end = std::min(tokens.find(',', start), tokens.size());
        if (end > start) metadata.downloadTokens.push_back(tokens.substr(start, end - start));
        start = end + 1;
    }
    return metadata;
}

}  // namespace

RestStorage::RestStorage(std::shared_ptr<const Endpoints> endpoints, std::shared_ptr<RestAuth> auth)
    : _endpoints(std::move(endpoints)), _auth(std::move(auth)) {}

std::string RestStorage::ObjectsUrl() const {
    return _endpoints->storage + "/v0/b/" + protocol::PercentEncode(_endpoints->bucket) + "/o";
}

Task<HttpResponse> RestStorage::Send(HttpRequest request) {
    return Then<HttpResponse>(_auth->FreshIdToken(),
                              [request = std::move(request)](const std::string& token) {
                                  auto call = request;
                                  // Unlike the database, which puts the token in the query, this
                                  // sends it as a header; with nobody signed in there is none.
                                  if (!token.empty())
                                      call.headers.emplace_back("Authorization", "Bearer " + token);
                                  return Call(std::move(call), ServiceFailure);
                              });
}

Task<StorageMetadata> RestStorage::PutFileAsync(const std::string& path,
                                                const std::string& fileAddress) {
    // Bridges the file reader's callback to a task, so that the upload can be chained to it with
    // Then.
    TaskCompletionSource<std::string> bytes;
    ReadLocalFile(fileAddress, [bytes](bool ok, std::string data, std::string error) {
        if (ok) {
            bytes.TrySetResult(std::move(data));
        } else {
            // No request was made, so no answer: code 0, as without a connection.
            bytes.TrySetException(std::make_shared<ServiceException>(0, std::move(error)));
        }
    });
    // Held by the continuation, since the file may finish loading after the caller has let go of
    // the storage.
    auto self = std::static_pointer_cast<RestStorage>(shared_from_this());
    // The object's path is encoded whole, so its "/" is escaped too and the name stays one value.
    // The content type also comes from this path, not from the local file.
    std::string url = ObjectsUrl() + "?name=" + protocol::PercentEncode(path);
    std::string contentType = ContentTypeOf(path);
    auto sent =
        Then<HttpResponse>(bytes.GetTask(), [self, url, contentType](const std::string& data) {
            HttpRequest request;
            request.method = "POST";
            request.url = url;
            request.headers = {{"Content-Type", contentType}};
            // The whole file is held in memory, and copied here because `data` is const.
            request.body = data;
            return self->Send(std::move(request));
        });
    // MetadataOf throws when the answer is not a JSON object, so the task can fail even though the
    // service accepted the upload.
    return Then<StorageMetadata>(sent, MetadataOf);
}

Task<std::string> RestStorage::GetDownloadUrlAsync(const std::string& path) {
    // This plain address answers with the metadata; the same address with "alt=media" and a token
    // is the download link returned below.
    std::string object = ObjectsUrl() + "/" + protocol::PercentEncode(path);
    HttpRequest request;
    request.url = object;
    return Then<std::string>(Send(std::move(request)), [object](const HttpResponse& response) {
        auto metadata = MetadataOf(response);
        if (metadata.downloadTokens.empty()) {
            // Reported with code 404, as if the service had answered so, although the object's
            // metadata was found.
            throw ServiceException(404, "The object has no download token");
        }
        return object +
               "?alt=media&token=" + protocol::PercentEncode(metadata.downloadTokens.front());
    });
}

Task<void> RestStorage::DeleteAsync(const std::string& path) {
    HttpRequest request;
    request.method = "DELETE";
    request.url = ObjectsUrl() + "/" + protocol::PercentEncode(path);
    // Success is judged by the status alone; the answer's body is ignored.
    return Then<void>(Send(std::move(request)), [](const HttpResponse&) {});
}

}  // namespace backend
