#pragma once
// The system share sheet: offers files to the other apps and to the gallery,
// and the user chooses where they go. The desktop device profile's sheet
// saves each file into the gallery folder's "Quillora" album (into "Shared"
// under the app's data folder when no gallery folder is set), as a user
// picking "save" would, prints what went where, and keeps a record of every
// share. Main thread only.
#include <filesystem>
#include <string>
#include <vector>

namespace device {

struct ShareRequest {
    std::vector<std::filesystem::path> files;
    std::string text;
    std::string subject;
    std::string mimeType;  // empty: each file's own
};

struct ShareRecord {
    ShareRequest request;
    // Where each file was saved, in the request's order; a file that could
    // not be saved has none, and its reason is in `errors`.
    std::vector<std::filesystem::path> savedTo;
    std::vector<std::string> errors;
};

class ShareSheet {
  public:
    static void Open(const ShareRequest& request);
    // Every share since the start (or the last Reset), oldest first.
    static const std::vector<ShareRecord>& Shared();
    static void Reset();
};

}  // namespace device
