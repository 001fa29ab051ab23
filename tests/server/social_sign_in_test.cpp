#include <gtest/gtest.h>

#include "tests/server/running_service.h"

namespace {

using nlohmann::json;
using testing_support::RunningService;

json DevLogin(RunningService& service, const std::string& account, int* status = nullptr,
              const std::string& appId = "quillora-dev") {
    return service.PostJson(
        "/dev/social/v1/login",
        {{"app_id", appId}, {"account", account}, {"permissions", {"public_profile", "email"}}},
        status);
}

json SignInWithToken(RunningService& service, const std::string& accessToken) {
    return service.Accounts("signInWithIdp",
                            {{"postBody", "providerId=facebook.com&access_token=" + accessToken},
                             {"requestUri", "http://localhost"},
                             {"returnSecureToken", true},
                             {"returnIdpCredential", true}});
}

TEST(SocialSignIn, ProviderTokensSignInToOneAccountPerSocialUser) {
    RunningService service;
    auto login = DevLogin(service, "Ann Lee");
    EXPECT_EQ(login["name"], "Ann Lee");
    EXPECT_EQ(login["email"], "ann.lee@example.test");
    EXPECT_EQ(login["granted"], json({"public_profile", "email"}));

    auto first = SignInWithToken(service, login["access_token"]);
    EXPECT_EQ(first["providerId"], "facebook.com");
    EXPECT_EQ(first["isNewUser"], true);
    EXPECT_EQ(first["email"], "ann.lee@example.test");
    EXPECT_EQ(first["displayName"], "Ann Lee");

    auto again = DevLogin(service, "ann lee");
    EXPECT_EQ(again["user_id"], login["user_id"]);
    auto second = SignInWithToken(service, again["access_token"]);
    EXPECT_EQ(second["localId"], first["localId"]);
    EXPECT_EQ(second["isNewUser"], false);
    auto lookup = service.Accounts("lookup", {{"idToken", second["idToken"]}});
    EXPECT_EQ(lookup["users"][0]["providerUserInfo"][0]["providerId"], "facebook.com");
}

TEST(SocialSignIn, OnlyTokensOfTheConfiguredAppAreAccepted) {
    RunningService service;
    int status = 0;
    DevLogin(service, "Ann", &status, "another-app");
    EXPECT_EQ(status, 400);
    EXPECT_EQ(RunningService::ErrorMessage(SignInWithToken(service, "made-up")),
              "INVALID_IDP_RESPONSE");
    auto login = DevLogin(service, "Ann");
    auto noUri = service.Accounts(
        "signInWithIdp", {{"postBody", "access_token=" + login["access_token"].get<std::string>() +
                                           "&providerId=facebook.com"}});
    EXPECT_EQ(RunningService::ErrorMessage(noUri), "MISSING_REQUEST_URI");
    // The provider's address is already someone's: the password account keeps it.
    service.SignUp("bob@example.test");
    EXPECT_EQ(RunningService::ErrorMessage(
                  SignInWithToken(service, DevLogin(service, "Bob")["access_token"])),
              "EMAIL_EXISTS");
}

}  // namespace
