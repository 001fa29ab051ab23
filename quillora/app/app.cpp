/*
 * Registers the scene's App, activates its panels, and routes microphone and store requests by
 * platform. A microphone request first looks at the stored answer; without a stored grant, Android
 * and desktop go through a single callback, while iOS runs a routine that waits for the answer.
 * Both ways store the answer before calling back, so a caller sees the preference already updated.
 */
#include "quillora/app/app.h"

#include <memory>

#include "platform/device/microphone_permission.h"
#include "platform/engine/application.h"
#include "platform/engine/preferences.h"
#include "platform/engine/scene.h"
#include "platform/engine/settings.h"
#include "quillora/ui/ui_view.h"

namespace quillora {
namespace {

constexpr const char* kMicKey = "mic";
constexpr const char* kAndroidRecordAudio = "android.permission.RECORD_AUDIO";
constexpr const char* kIosMicrophone = "microphone";
constexpr const char* kDesktopMicrophone = "microphone";

}  // namespace

engine::WeakRef<App> App::_instance;

App* App::Instance() {
    return _instance.Lock();
}

// The reference is set before the panels are activated, so a panel that sets itself up here can
// already reach Instance().
void App::Awake() {
    _instance = this;
    for (UIView* view : GetObject()->GetScene()->FindObjectsOfType<UIView>(true)) {
        view->SetActiveObject(true);
    }
}

void App::Start() {
    engine::Application::SetTargetFrameRate(60);
}

void App::RequestMicPermision(std::function<void()> callback) {
    // A stored "false" is treated like no answer at all: the device is asked again, so a
    // permission granted later is noticed.
    if (engine::Preferences::GetString(kMicKey) == "true") {
        if (callback) callback();
        return;
    }
    switch (engine::Application::Platform()) {
        case engine::RuntimePlatform::Android:
            AskMicPermission(kAndroidRecordAudio, std::move(callback));
            break;
        case engine::RuntimePlatform::IPhonePlayer:
            StartCoroutine(StartMicPermision(std::move(callback)));
            break;
        case engine::RuntimePlatform::Other:
            // The desktop asks its own microphone permission: without it every
            // recording made here would be silent.
            AskMicPermission(kDesktopMicrophone, std::move(callback));
            break;
    }
}

void App::AskMicPermission(const std::string& permission, std::function<void()> callback) {
    device::MicrophonePermission::Current().Request(
        permission, [self = engine::WeakRef(this), callback = std::move(callback)](bool granted) {
            // Once the component is gone the answer is not stored either, so the next request asks
            // the device again.
            if (!self.Lock()) return;
            StoreMicAnswer(granted);
            if (callback) callback();
        });
}

engine::Routine App::StartMicPermision(std::function<void()> callback) {
    // Locals of the routine's own scope: g++ 12 destroys a co_await's
    // temporaries twice when the await sits in a block with locals of its own.
    auto& permission = device::MicrophonePermission::Current();
    // Shared between the wait and the request's handler, because the handler may still write to it
    // after the routine has been dropped with its component. It starts true when permission is
    // already held, which skips both the question and the wait.
    const auto ended = std::make_shared<bool>(permission.IsAuthorized());
    engine::WaitUntil answered{[ended] { return *ended; }};
    if (!*ended) {
        permission.Request(kIosMicrophone, [ended](bool) { *ended = true; });
        co_await std::move(answered);
    }
    // The handler's own argument is ignored; the device's state is read afresh, which also covers
    // the path where nothing was asked.
    StoreMicAnswer(device::MicrophonePermission::Current().IsAuthorized());
    if (callback) callback();
}

void App::StoreMicAnswer(bool granted) {
    engine::Preferences::SetString(kMicKey, granted ? "true" : "false");
    // Saved at once, so the answer doesn't wait for a later save to reach storage.
    engine::Preferences::Save();
}

void App::OpenAppStore() {
    const auto& settings = engine::Settings::Current();
    switch (engine::Application::Platform()) {
        case engine::RuntimePlatform::Android:
            engine::Application::OpenUrl("market://details?id=" + settings.identifier);
            break;
        case engine::RuntimePlatform::IPhonePlayer:
            engine::Application::OpenUrl(settings.iosStorePageBase + settings.iosStoreId);
            break;
        case engine::RuntimePlatform::Other:
            break;
    }
}

}  // namespace quillora
