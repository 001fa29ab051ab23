#include "tests/server/running_service.h"
#include "tests/support/patience.h"

#include <gtest/gtest.h>

namespace testing_support {

RunningService::RunningService() {
    Start();
}

RunningService::~RunningService() {
    _http.reset();
    _service->Stop();
}

void RunningService::Start() {
    server::ServiceOptions options;
    options.dataDir = _dir.Path() / "data";
    options.maxUploadBytes = 1 << 20;
    options.log = [](server::LogLevel, std::string_view) {};
    options.clock = _clock;
    options.linkTargets = _linkTargets;
    _service = std::make_unique<server::Service>(options);
    std::string error;
    if (!_service->Start(&error)) ADD_FAILURE() << "service did not start: " << error;
    _http = std::make_unique<httplib::Client>("127.0.0.1", _service->Port());
    _http->set_read_timeout(PatienceSeconds, 0);
}

void RunningService::Restart() {
    _http.reset();
    _service->Stop();
    Start();
}

void RunningService::RestartWithLinkTargets(std::vector<std::string> targets) {
    _linkTargets = std::move(targets);
    Restart();
}

nlohmann::json RunningService::PostJson(const std::string& path, const nlohmann::json& body,
                                        int* status, const httplib::Headers& headers) {
    auto result = _http->Post(path, headers, body.dump(), "application/json");
    if (!result) {
        ADD_FAILURE() << "no reply to " << path;
        return nullptr;
    }
    if (status) *status = result->status;
    return nlohmann::json::parse(result->body, nullptr, false);
}

nlohmann::json RunningService::Accounts(const std::string& call, const nlohmann::json& body,
                                        int* status) {
    return PostJson(
        "/identitytoolkit.googleapis.com/v1/accounts:" + call + "?key=" + _service->ApiKey(), body,
        status);
}

SignedIn RunningService::SignUp(const std::string& email, const std::string& password) {
    auto reply =
        Accounts("signUp", {{"email", email}, {"password", password}, {"returnSecureToken", true}});
    EXPECT_EQ(ErrorMessage(reply), "");
    return {reply.value("localId", ""), reply.value("idToken", ""),
            reply.value("refreshToken", "")};
}

std::string RunningService::ErrorMessage(const nlohmann::json& reply) {
    if (!reply.is_object() || !reply.contains("error")) return "";
    const auto& error = reply["error"];
    return error.is_object() ? error.value("message", "?") : error.get<std::string>();
}

}  // namespace testing_support
