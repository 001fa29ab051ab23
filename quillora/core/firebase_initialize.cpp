#include "quillora/core/firebase_initialize.h"

#include <exception>
#include <stdexcept>

#include "platform/backend/analytics.h"
#include "platform/backend/app.h"
#include "platform/backend/messaging.h"
#include "platform/backend/push_message.h"
#include "platform/engine/application.h"
#include "platform/engine/debug.h"
#include "platform/engine/time.h"
#include "platform/engine/weak_ref.h"
#include "platform/social/social_login.h"
#include "quillora/core/pending_album.h"

namespace quillora {
namespace {

constexpr const char* kNoBackend = "The backend is not set up.";

// Only web addresses: a push message must not make the system open a local
// file or hand an arbitrary scheme to another app.
bool IsWebAddress(const std::string& url) {
    return url.rfind("https://", 0) == 0 || url.rfind("http://", 0) == 0;
}

}  // namespace

void FirebaseInitialize::Awake() {
    _instance = this;
    if (social::SocialLogin::IsInitialized()) {
        social::SocialLogin::ActivateApp();
        return;
    }
    social::SocialLogin::Init(
        [] {
            if (social::SocialLogin::IsInitialized()) {
                social::SocialLogin::ActivateApp();
            } else {
                engine::Debug::Log("Failed to Initialize the Facebook SDK");
            }
        },
        // The SDK's own screens cover the app; the game stands still meanwhile.
        [](bool isShown) { engine::Time::SetTimeScale(isShown ? 1.0f : 0.0f); });
}

void FirebaseInitialize::Start() {
    auto app = backend::App::DefaultInstance();
    if (!app) {
        // As after a failed repair: the start goes on, and every backend
        // request after it fails on its own.
        engine::Debug::LogError("FirebaseInitialize: " + std::string(kNoBackend));
        InitializeFirebase();
        return;
    }
    if (app->CheckDependencies() == backend::DependencyStatus::Available) {
        InitializeFirebase();
        return;
    }
    // Whatever the repair achieved, start: later requests fail on their own.
    app->FixDependenciesAsync().ContinueWithOnMainThread(
        engine::WeakRef(this), [this](const backend::Task<void>&) { InitializeFirebase(); });
}

void FirebaseInitialize::OnDestroy() {
    if (_instance == this) _instance = nullptr;
}

void FirebaseInitialize::InitializeFirebase() {
    try {
        auto messaging = backend::Messaging::DefaultInstance();
        if (!messaging) throw std::runtime_error(kNoBackend);
        _tokenSubscription = messaging->SubscribeTokenReceived(
            [this](const std::string& token) { OnTokenReceived(token); });
        _messageSubscription = messaging->SubscribeMessageReceived(
            [this](const backend::PushMessage& message) { OnMessageReceived(message); });
    } catch (const std::exception&) {
        // Push messages are optional: the app works without them.
    }
    _isFirebaseReady = true;
    OnFirebaseReady.Invoke();
    if (auto analytics = backend::Analytics::DefaultInstance()) {
        analytics->SetAnalyticsCollectionEnabled(true);
    }
    LogBackendDiagnostics();
}

void FirebaseInitialize::LogBackendDiagnostics() {
    auto app = backend::App::DefaultInstance();
    if (!app) return;
    const auto options = app->Options();
    engine::Debug::Log("Backend default app name: " + std::string(backend::App::DefaultName));
    engine::Debug::Log("Backend app name: " + app->Name());
    engine::Debug::Log("Backend app id: " + options.appId);
    engine::Debug::Log("Backend database url: " + options.databaseUrl);
    engine::Debug::Log("Backend project id: " + options.projectId);
}

void FirebaseInitialize::OnTokenReceived(const std::string&) {
    // The token addresses this device: it is a secret and stays out of the log.
    engine::Debug::Log("Received Registration Token");
}

void FirebaseInitialize::OnMessageReceived(const backend::PushMessage& message) {
    engine::Debug::Log("Received a new message from: " + message.from);
    if (auto url = message.data.find("url_open"); url != message.data.end()) {
        engine::Debug::Log("Received a new message with key url_open: " + url->second);
        if (!IsWebAddress(url->second)) {
            engine::Debug::LogError("OnMessageReceived: url_open is not a web address");
            return;
        }
        engine::Application::OpenUrl(url->second);
        return;
    }
    auto deeplink = message.data.find("deeplink_open");
    if (deeplink == message.data.end()) return;
    engine::Debug::Log("Received a new message with key deeplink_open: " + deeplink->second);
    if (!OpenAlbumAtNextStart(deeplink->second)) {
        engine::Debug::LogError("OnMessageReceived: unsafe album id refused");
    }
}

}  // namespace quillora
