#include "quillora/app/app.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <memory>
#include <optional>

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

// A number stored by a comma-decimal device comes back with a comma.
std::optional<float> ParseVersion(std::string text) {
    std::replace(text.begin(), text.end(), ',', '.');
    const bool onlyDigitsAndPoints = std::all_of(
        text.begin(), text.end(), [](char c) { return (c >= '0' && c <= '9') || c == '.'; });
    const auto points = std::count(text.begin(), text.end(), '.');
    if (!onlyDigitsAndPoints || points > 1 || text.size() == static_cast<std::size_t>(points)) {
        return std::nullopt;
    }
    float value = 0;
    auto [end, error] =
        std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed);
    if (error == std::errc::result_out_of_range) {
        // Too many digits for a float: huge when there is a whole part, else zero.
        const bool wholePart = std::any_of(text.begin(), std::find(text.begin(), text.end(), '.'),
                                           [](char c) { return c != '0'; });
        return wholePart ? std::numeric_limits<float>::infinity() : 0.0f;
    }
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

}  // namespace

engine::WeakRef<App> App::_instance;

App* App::Instance() {
    return _instance.Lock();
}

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
            if (!self.Lock()) return;
            StoreMicAnswer(granted);
            if (callback) callback();
        });
}

engine::Routine App::StartMicPermision(std::function<void()> callback) {
    // Locals of the routine's own scope: g++ 12 destroys a co_await's
    // temporaries twice when the await sits in a block with locals of its own.
    auto& permission = device::MicrophonePermission::Current();
    const auto ended = std::make_shared<bool>(permission.IsAuthorized());
    engine::WaitUntil answered{[ended] { return *ended; }};
    if (!*ended) {
        permission.Request(kIosMicrophone, [ended](bool) { *ended = true; });
        co_await std::move(answered);
    }
    StoreMicAnswer(device::MicrophonePermission::Current().IsAuthorized());
    if (callback) callback();
}

void App::StoreMicAnswer(bool granted) {
    engine::Preferences::SetString(kMicKey, granted ? "true" : "false");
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

bool App::IsAppVersionBiggerEqual(const std::string& inputValue) {
    const auto appVersion = ParseVersion(engine::Application::Version());
    const auto input = ParseVersion(inputValue);
    return appVersion && input && *appVersion >= *input;
}

}  // namespace quillora
