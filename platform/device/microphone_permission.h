#pragma once
// The device's answer to "may the app record sound?". Android asks through its
// runtime permission request (the permission named), iOS through its
// microphone authorisation; both show a question to the user and answer
// later. The device profile in force provides the answers: on the desktop it is
// DesktopMicrophonePermission. Main thread only.
#include <functional>
#include <memory>
#include <string>

namespace device {

class MicrophonePermission {
  public:
    using Answer = std::function<void(bool granted)>;

    virtual ~MicrophonePermission() = default;

    // Whether the app may record sound now.
    virtual bool IsAuthorized() const = 0;
    // Asks the user for `permission`; `answer` runs once, later, on the main
    // thread. Asking again after a denial asks again.
    virtual void Request(const std::string& permission, Answer answer) = 0;

    // The device's permission; a desktop one until another is set.
    static MicrophonePermission& Current();
    // Null puts back a fresh desktop permission.
    static void SetCurrent(std::unique_ptr<MicrophonePermission> permission);
};

}  // namespace device
