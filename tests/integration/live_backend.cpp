/*
 * Starts the real service for each test, points the engine's settings at it and hands out devices
 * whose REST clients reach it. The constructor has to come first, since a new device takes its
 * endpoints from the settings written there. A device does nothing to the app until Use installs
 * its client and sets the signed-in account. Waits go through RunUntil, which runs frames so that
 * answers can arrive. The destructor clears the process-wide client and account for the next test.
 */
#include "tests/integration/live_backend.h"

#include "platform/backend/auth.h"
#include "platform/backend/database.h"
#include "platform/backend/database_reference.h"
#include "platform/backend/services.h"
#include "platform/engine/settings.h"
#include "platform/engine/web_request.h"
#include "quillora/accounts/auth_manager.h"
#include "quillora/core/firebase_initialize.h"
#include "tests/support/patience.h"

namespace testing_support {
namespace {

// Shared by the first start and the restart, so that both use the same data folder and the
// restarted service finds the earlier records.
server::ServiceOptions OptionsIn(const TempDir& folder) {
    server::ServiceOptions options;
    options.dataDir = folder.Path() / "service";
    options.log = [](server::LogLevel, std::string_view) {};
    return options;
}

}  // namespace

LiveBackend::LiveBackend() : service(OptionsIn(serviceFolder)) {
    // This state belongs to the process, so an earlier test may have left it set.
    quillora::FirebaseInitialize::ResetForTesting();
    std::string error;
    if (!service.Start(&error)) ADD_FAILURE() << "the service did not start: " << error;
    servicePort = service.Port();
    engine::Settings settings = engine::Settings::Current();
    settings.backend.baseUrl = service.BaseUrl();
    settings.backend.apiKey = service.ApiKey();
    engine::Settings::Set(settings);
}

LiveBackend::~LiveBackend() {
    // Done in the destructor's body, while the service member is still alive.
    backend::Services::SetCurrent(nullptr);

    quillora::AuthManager::SetSignedOut();
    quillora::FirebaseInitialize::ResetForTesting();
}

Device LiveBackend::NewDevice() {
    Device device;
    device.folder = std::make_shared<TempDir>();
    device.services = std::make_shared<backend::RestServices>(
        backend::Endpoints::FromSettings(engine::Settings::Current()), device.folder->Path());
    return device;
}

Device LiveBackend::SignedUpDevice(const std::string& name, const std::string& email) {
    Device device = NewDevice();
    auto auth = device.services->GetAuth();
    auto signUp = auth->CreateUserWithEmailAndPasswordAsync(email, kPassword);
    // The device is returned with an empty user id, which Use treats as nobody signed in.
    if (!Finish(signUp) || !signUp.IsCompletedSuccessfully()) {
        ADD_FAILURE() << "no account for " << email;
        return device;
    }
    auto named = signUp.Result()->UpdateUserProfileAsync({name});
    if (!Finish(named) || !named.IsCompletedSuccessfully())
        ADD_FAILURE() << "no name for " << email;
    device.userId = signUp.Result()->UserId();
    device.name = name;
    device.email = email;
    return device;
}

void LiveBackend::Use(const Device& device) {
    backend::Services::SetCurrent(device.services);
    if (device.userId.empty()) {
        quillora::AuthManager::SetSignedOut();
    } else {
        quillora::AuthManager::SetSignedIn(device.userId, device.name, device.email);
    }
}

bool LiveBackend::RunUntil(const std::function<bool()>& condition) {
    return RunFramesUntil(condition) >= 0;
}

int LiveBackend::ErrorCode(const backend::Exception* failure) {
    return static_cast<int>(quillora::AuthManager::TryGetErrorCode(failure));
}

std::vector<std::uint8_t> LiveBackend::Fetched(const std::string& url) {
    auto request = engine::WebRequest::Get(url);
    request.Send();
    // Problems come back as bytes too, for example "(failed 404)", so a comparison with the
    // expected file fails and shows the reason.
    if (!WaitUntilDone(request)) return Bytes("(no end)");
    if (request.Result() != engine::WebRequestResult::Success) {
        return Bytes("(failed " + std::to_string(request.ResponseCode()) + ")");
    }
    return request.Data();
}

backend::DataSnapshot LiveBackend::ReadNode(const std::string& path) {
    auto read = backend::Database::DefaultInstance()->RootReference().Child(path).GetValueAsync();
    if (!Finish(read) || !read.IsCompletedSuccessfully()) {
        // A JSON null stands for a node that does not exist, so callers need no separate error
        // path.
        return backend::DataSnapshot::FromJson("", "null");
    }
    return read.Result();
}

server::Service& LiveBackend::StartAgain() {
    // The port and the folder have to be given up before another service takes them. The reset
    // does the same for an earlier restart when this is called a second time.
    service.Stop();
    _restarted.reset();
    server::ServiceOptions options = OptionsIn(serviceFolder);
    options.port = servicePort;
    _restarted = std::make_unique<server::Service>(options);
    std::string error;
    if (!_restarted->Start(&error)) ADD_FAILURE() << "the service did not start again: " << error;
    return *_restarted;
}

httplib::Client LiveBackend::Http() const {
    httplib::Client client("127.0.0.1", service.Port());
    // Uses the tests' shared patience, so a slow machine is given the same time here as in the
    // other waits.
    client.set_read_timeout(PatienceSeconds, 0);
    return client;
}

}  // namespace testing_support
