#include <gtest/gtest.h>

#include "tests/server/running_service.h"

namespace {

using nlohmann::json;
using testing_support::RunningService;

// What anyone can send: no credentials, or only the public key.
TEST(HostileRequests, DeeplyNestedBodiesAreRefusedAndTheServiceGoesOn) {
    RunningService service;
    auto ann = service.SignUp("ann@example.test");
    std::string key = "?key=" + service.Service().ApiKey();
    const std::string nested = std::string(100000, '[') + std::string(100000, ']');
    const std::string nestedInObject =
        R"({"dynamicLinkInfo":)" + std::string(100000, '[') + std::string(100000, ']') + "}";
    struct Case {
        const char* method;
        std::string path;
        const std::string& body;
    };
    const Case cases[] = {
        {"PUT", "/x.json", nested},
        {"PATCH", "/x.json", nested},
        {"POST", "/x.json", nested},
        {"PUT", "/users/" + ann.uid + ".json?auth=" + ann.idToken, nested},
        {"POST", "/firebasedynamiclinks.googleapis.com/v1/shortLinks" + key, nestedInObject},
        {"POST", "/identitytoolkit.googleapis.com/v1/accounts:signUp" + key, nestedInObject},
    };
    for (const auto& c : cases) {
        auto& http = service.Http();
        auto result = std::string(c.method) == "PUT" ? http.Put(c.path, c.body, "application/json")
                      : std::string(c.method) == "PATCH"
                          ? http.Patch(c.path, c.body, "application/json")
                          : http.Post(c.path, c.body, "application/json");
        ASSERT_TRUE(result) << c.method << " " << c.path;
        EXPECT_EQ(result->status, 400) << c.method << " " << c.path;
        auto next = http.Get("/users/" + ann.uid + ".json?auth=" + ann.idToken);
        ASSERT_TRUE(next) << "no reply after " << c.method << " " << c.path;
        EXPECT_EQ(next->status, 200);
    }
    // The bound sits far above what the tree stores: 29 levels below a user still write.
    std::string deepest = std::string(28, '[') + "1" + std::string(28, ']');
    auto stored = service.Http().Put("/users/" + ann.uid + "/d.json?auth=" + ann.idToken, deepest,
                                     "application/json");
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->status, 200);
}

}  // namespace
