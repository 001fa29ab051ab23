/*
 * Holds the one permission object in force, made as a desktop permission on first use; SetCurrent
 * destroys the object it replaces, so a reference from Current must not be kept across that call.
 */
#include "platform/device/microphone_permission.h"

#include "platform/device/desktop_microphone_permission.h"

namespace device {
namespace {

std::unique_ptr<MicrophonePermission>& Installed() {
    static std::unique_ptr<MicrophonePermission> permission =
        std::make_unique<DesktopMicrophonePermission>();
    return permission;
}

}  // namespace

MicrophonePermission& MicrophonePermission::Current() {
    return *Installed();
}

void MicrophonePermission::SetCurrent(std::unique_ptr<MicrophonePermission> permission) {
    Installed() =
        permission ? std::move(permission) : std::make_unique<DesktopMicrophonePermission>();
}

}  // namespace device
