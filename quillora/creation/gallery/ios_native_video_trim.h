#pragma once
// The iOS trimming back-end, on the object "iOSNativeVideoTrim" that the
// native side reports to. One trim at a time: a request while one runs is
// refused and its callbacks never run. An error ends the trim like a success;
// the caller notices a missing file later.
#include <functional>
#include <string>

#include "platform/engine/behaviour.h"
#include "platform/engine/weak_ref.h"

namespace quillora {

class iOSNativeVideoTrim : public engine::Behaviour {
  public:
    static iOSNativeVideoTrim* Instance();

    // False when refused.
    static bool TrimVideoNative(const std::string& assetId, const std::string& saveVideoPath,
                                std::function<void()> endCallBack,
                                std::function<void(int)> progressCallBack);

    void OnTrimminVideoProgress(const std::string& text);
    void OnTrimminVideoEnd(const std::string& text);
    void OnTrimminVideoError(const std::string& text);

  protected:
    void Awake() override;

  private:
    static engine::WeakRef<iOSNativeVideoTrim> _instance;
    static std::function<void()> _endCallBack;
    static std::function<void(int)> _progressCallBack;
};

}  // namespace quillora
