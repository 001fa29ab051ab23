#pragma once
// The answer object of one Android image job: the plug-in calls its
// "OnReceivedThumbnailCallback" (on any thread) when the file is written or
// could not be; the job's callback then runs on the main thread. A second
// call is ignored, so a job is answered once whatever the plug-in does.
#include <atomic>
#include <functional>

#include "platform/device/java_bridge.h"

namespace quillora {

class ACallbackAndroid : public device::java::JavaProxy {
  public:
    explicit ACallbackAndroid(std::function<void()> callback);
    device::java::JavaValue Call(const std::string& method,
                                 const device::java::JavaArgs& args) override;

  private:
    std::function<void()> _callback;
    std::atomic<bool> _answered{false};
};

}  // namespace quillora
