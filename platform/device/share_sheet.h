#pragma once
// The system's share sheet: offers a text, or files, to the other apps and
// to the gallery. The desktop has none: it records what was shared and logs
// it, so the demo and the tests can show it. Files are saved, as a user
// picking "save" would, into the gallery folder's "Quillora" album ("Shared"
// under the app's data folder when no gallery folder is set), never over an
// earlier file. Main thread only.
#include <filesystem>
#include <string>
#include <vector>

namespace device {

struct SharedText {
    std::string text;
    std::string title;
    bool operator==(const SharedText&) const = default;
};

struct ShareRequest {
    std::vector<std::filesystem::path> files;
    std::string text;
    std::string subject;
    std::string mimeType;  // empty: each file's own
};

struct SharedFiles {
    ShareRequest request;
    // Where each file was saved, in the request's order; a file that could
    // not be saved has none, and its reason is in `errors`.
    std::vector<std::filesystem::path> savedTo;
    std::vector<std::string> errors;
};

class ShareSheet {
  public:
    static void Share(const std::string& text, const std::string& title);
    static void ShareFiles(const ShareRequest& request);
    // Every share since the start (or the last Clear), oldest first.
    static const std::vector<SharedText>& Shared();
    static const std::vector<SharedFiles>& SharedFileSets();
    static void Clear();
};

}  // namespace device
