#pragma once
// The answer object of one Android trim: "OnTrimProgress"(percent) reports
// progress, "OnTrimEnd"(error text, empty on success) ends the job. The end
// goes through the plug-in's execution queue like every job's answer; the
// progress goes to the main-thread queue, as it must not free the plug-in for
// the next job. The caller sees the progress rise and, before the end, its
// last value, however the two queues interleave.
#include <atomic>
#include <functional>
#include <memory>

#include "platform/device/java_bridge.h"

namespace quillora {

class ATrimCallbackAndroid : public device::java::JavaProxy {
  public:
    ATrimCallbackAndroid(std::function<void()> end, std::function<void(int)> progress);
    device::java::JavaValue Call(const std::string& method,
                                 const device::java::JavaArgs& args) override;

  private:
    struct Progress {
        std::function<void(int)> callback;
        std::atomic<int> latest{-1};  // any thread
        int delivered = -1;           // main thread, as the rest
        bool ended = false;
        void Deliver() {
            const int value = latest.load();
            if (ended || value <= delivered) return;
            delivered = value;
            if (callback) callback(value);
        }
    };

    std::function<void()> _end;
    std::shared_ptr<Progress> _progress;
    std::atomic<bool> _answered{false};
};

}  // namespace quillora
