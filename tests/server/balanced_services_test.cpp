// Real service processes behind haproxy, as a deployment runs them.
#include "tests/support/balanced_services.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <nlohmann/json.hpp>

#include "tests/support/temp_dir.h"

namespace {

using nlohmann::json;
using testing_support::BalancedServices;

std::unique_ptr<httplib::Client> Client(int port) {
    auto client = std::make_unique<httplib::Client>("127.0.0.1", port);
    client->set_read_timeout(30, 0);
    return client;
}

// The ID token of a new account.
std::string SignUp(httplib::Client& client, const std::string& apiKey, const std::string& email) {
    auto reply =
        client.Post("/identitytoolkit.googleapis.com/v1/accounts:signUp?key=" + apiKey,
                    json{{"email", email}, {"password", "secret1"}}.dump(), "application/json");
    if (!reply || reply->status != 200) return "";
    return json::parse(reply->body).value("idToken", "");
}

TEST(BalancedServices, OneEmbeddedProcessServesThroughTheBalancerAndKeepsItsFolder) {
    testing_support::TempDir dir;
    BalancedServices services({.executable = QUILLORA_BACKEND_EXE,
                               .folder = dir.Path(),
                               .processes = 1,
                               .serveArguments = {}});
    std::string error;
    ASSERT_TRUE(services.Start(&error)) << error;
    auto client = Client(services.Port());
    std::string idToken = SignUp(*client, services.ApiKey(), "ann@example.test");
    ASSERT_FALSE(idToken.empty());
    auto written =
        client->Put("/albums/a1/title.json?auth=" + idToken, R"("Trip")", "application/json");
    ASSERT_TRUE(written);
    EXPECT_EQ(written->status, 200);
    auto read = client->Get("/albums/a1.json");
    ASSERT_TRUE(read);
    EXPECT_EQ(json::parse(read->body), json({{"title", "Trip"}}));

    // Its database is in the folder: a second process is refused it.
    BalancedServices second({.executable = QUILLORA_BACKEND_EXE,
                             .folder = dir.Path(),
                             .processes = 1,
                             .serveArguments = {}});
    EXPECT_FALSE(second.Start(&error));
    EXPECT_EQ(error, "a service process did not start (exit status 1)");
}

}  // namespace
