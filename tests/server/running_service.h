#pragma once
// A real service on a loopback port over a temporary data folder, on a manual
// clock, with an HTTP client and the few calls most tests begin with.
#include <httplib.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "server/service.h"
#include "tests/support/temp_dir.h"

namespace testing_support {

struct SignedIn {
    std::string uid;
    std::string idToken;
    std::string refreshToken;
};

class RunningService {
  public:
    RunningService();
    ~RunningService();

    // Stops and starts again over the same data folder (a new port).
    void Restart();
    // The same, with these short-link targets from now on.
    void RestartWithLinkTargets(std::vector<std::string> targets);

    server::Service& Service() { return *_service; }
    server::ManualClock& Clock() { return *_clock; }
    httplib::Client& Http() { return *_http; }
    const std::filesystem::path& DataDir() const { return _dir.Path(); }

    // POST of JSON; the reply's body parsed (null when it is not JSON).
    nlohmann::json PostJson(const std::string& path, const nlohmann::json& body,
                            int* status = nullptr, const httplib::Headers& headers = {});
    // An accounts call with the API key: "signUp", "signInWithPassword", ...
    nlohmann::json Accounts(const std::string& call, const nlohmann::json& body,
                            int* status = nullptr);
    SignedIn SignUp(const std::string& email, const std::string& password = "secret1");
    // The message of an accounts error reply, "" for a success.
    static std::string ErrorMessage(const nlohmann::json& reply);

  private:
    void Start();

    TempDir _dir;
    std::vector<std::string> _linkTargets = server::ServiceOptions().linkTargets;
    std::shared_ptr<server::ManualClock> _clock = std::make_shared<server::ManualClock>();
    std::unique_ptr<server::Service> _service;
    std::unique_ptr<httplib::Client> _http;
};

}  // namespace testing_support
