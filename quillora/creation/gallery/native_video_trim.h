#pragma once
// Has a gallery video written, trimmed, as an album page (MP4) at
// `saveVideoPath`; `endCallBack` runs once at the end, on the main thread.
#include <functional>
#include <string>

namespace quillora {

class NativeVideoTrim {
  public:
    static void TrimVideo(const std::string& assetId, const std::string& saveVideoPath,
                          std::function<void()> endCallBack,
                          std::function<void(int)> progressCallBack);
};

}  // namespace quillora
