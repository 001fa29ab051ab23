#pragma once
// What the file storage knows about a stored object.
#include <cstdint>
#include <string>
#include <vector>

namespace backend {

struct StorageMetadata {
    std::string path;  // the object's full name, "albums/<id>/0.jpg"
    std::string bucket;
    std::string contentType;
    std::int64_t size = 0;
    std::string md5Hash;
    std::vector<std::string> downloadTokens;
};

}  // namespace backend
