/*
 * Checks the rules for accounts, tokens and sign-in over HTTP, against a service started afresh in
 * each test. Calls go to Identity Toolkit and Secure Token paths and are mostly judged by the
 * message of the error reply, which is empty when the call succeeded. SignUp hands back the uid,
 * ID token and refresh token that later calls pass on, and its default password is secret1.
 * Lifetimes and limits are tested by advancing the service's own clock, so no test has to sleep.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "tests/server/running_service.h"
#include "tests/support/password_rule_cases.h"

namespace {

using nlohmann::json;
using testing_support::RunningService;

TEST(Accounts, SignUpAndSignInErrorsCarryTheProtocolCodes) {
    RunningService service;
    // Ann must exist before the table runs: the taken address, the wrong password and the update
    // row all rest on her account. Bob's address is reused freely because none of his sign-ups may
    // succeed.
    auto ann = service.SignUp("ann@example.test", "secret1");
    struct Case {
        const char* call;
        json body;
        const char* message;
    };
    // Addresses are compared without regard to case, so Ann@ collides with ann@. The password
    // five5 has five characters, one short of the minimum. An empty password and an absent one
    // give the same code, and a display name of 257 characters is already too long.
    const Case cases[] = {
        {"signUp", {{"email", "Ann@Example.test"}, {"password", "secret2"}}, "EMAIL_EXISTS"},
        {"signUp",
         {{"email", "bob@example.test"}, {"password", "five5"}},
         "WEAK_PASSWORD : Password should be at least 6 characters"},
        {"signUp", {{"email", "bob@example.test"}, {"password", ""}}, "MISSING_PASSWORD"},
        {"signUp", {{"email", "bob@example.test"}}, "MISSING_PASSWORD"},
        {"signUp", {{"password", "secret1"}}, "MISSING_EMAIL"},
        {"signUp", {{"email", "not-an-address"}, {"password", "secret1"}}, "INVALID_EMAIL"},
        {"signInWithPassword",
         {{"email", "ann@example.test"}, {"password", "wrong1"}},
         "INVALID_PASSWORD"},
        {"signInWithPassword",
         {{"email", "nobody@example.test"}, {"password", "secret1"}},
         "EMAIL_NOT_FOUND"},
        {"signInWithPassword", {{"email", "ann@example.test"}}, "MISSING_PASSWORD"},
        {"lookup", {{"idToken", "not.a.token"}}, "INVALID_ID_TOKEN"},
        {"signUp",
         {{"email", "bob@example.test"},
          {"password", "secret1"},
          {"displayName", std::string(257, 'n')}},
         "INVALID_DISPLAY_NAME"},
        {"update",
         {{"idToken", ann.idToken}, {"displayName", std::string(10000, 'n')}},
         "INVALID_DISPLAY_NAME"},
    };
    for (const auto& c : cases) {
        int status = 0;
        auto reply = service.Accounts(c.call, c.body, &status);
        EXPECT_EQ(status, 400) << c.call << " " << c.body;
        EXPECT_EQ(RunningService::ErrorMessage(reply), c.message) << c.call << " " << c.body;
    }

    // The body would make a valid sign-up, so only the wrong key in the query can cause this
    // refusal.
    int status = 0;
    auto reply =
        service.PostJson("/identitytoolkit.googleapis.com/v1/accounts:signUp?key=wrong",
                         {{"email", "dan@example.test"}, {"password", "secret1"}}, &status);
    EXPECT_EQ(status, 400);
    EXPECT_EQ(RunningService::ErrorMessage(reply), "API_KEY_INVALID");
}

TEST(Accounts, PasswordsAreJudgedByTheAccountFormsRule) {
    RunningService service;
    int n = 0;
    for (const auto& c : testing_support::PasswordRuleCases()) {
        // The counter gives each case an address of its own; a repeated one would fail with
        // EMAIL_EXISTS after the first accepted password and hide the rule under test.
        auto reply = service.Accounts(
            "signUp",
            {{"email", "user" + std::to_string(++n) + "@example.test"}, {"password", c.password}});
        EXPECT_EQ(RunningService::ErrorMessage(reply),
                  c.longEnough ? "" : "WEAK_PASSWORD : Password should be at least 6 characters")
            << c.password;
    }
}

TEST(Accounts, SignInReturnsTheSameAccountWithSignedClaims) {
    RunningService service;
    auto ann = service.SignUp("ann@example.test");
    // The capitals in ANN@ must still find the account made as ann@, and the lookup below reports
    // the address in lower case.
    auto reply = service.Accounts(
        "signInWithPassword",
        {{"email", "ANN@example.test"}, {"password", "secret1"}, {"returnSecureToken", true}});
    EXPECT_EQ(reply["localId"], ann.uid);
    EXPECT_EQ(reply["registered"], true);
    EXPECT_EQ(reply["expiresIn"], "3600");

    auto lookup = service.Accounts("lookup", {{"idToken", reply["idToken"]}});
    ASSERT_EQ(lookup["users"].size(), 1u);
    EXPECT_EQ(lookup["users"][0]["email"], "ann@example.test");
    EXPECT_EQ(lookup["users"][0]["providerUserInfo"][0]["providerId"], "password");

    // A token with its signature changed is refused.
    std::string forged = reply["idToken"];
    // The signature follows the last dot of the token. Its first character is changed because the
    // last one of a base64url text can carry unused bits, so a change there might decode to the
    // same bytes. Swapping between A and B guarantees a real difference.
    char& signature = forged[forged.rfind('.') + 1];
    signature = signature == 'A' ? 'B' : 'A';
    EXPECT_EQ(RunningService::ErrorMessage(service.Accounts("lookup", {{"idToken", forged}})),
              "INVALID_ID_TOKEN");
}

TEST(Accounts, IdTokensExpireAfterAnHourAndRefreshTokensRenewThem) {
    RunningService service;
    auto ann = service.SignUp("ann@example.test");
    // One second past the lifetime of 3600. An expired token gets a code of its own, different
    // from that of a forged one, so a client can tell that a refresh is enough.
    service.Clock().Advance(std::chrono::seconds(3601));
    EXPECT_EQ(RunningService::ErrorMessage(service.Accounts("lookup", {{"idToken", ann.idToken}})),
              "TOKEN_EXPIRED");

    // The refresh token outlives the ID token: this exchange takes place after the ID token has
    // expired. Here the body is a form with snake_case names, and the reply uses snake_case too.
    auto form = service.Http().Post(
        "/securetoken.googleapis.com/v1/token?key=" + service.Service().ApiKey(),
        "grant_type=refresh_token&refresh_token=" + ann.refreshToken,
        "application/x-www-form-urlencoded");
    ASSERT_TRUE(form);
    auto renewed = json::parse(form->body);
    EXPECT_EQ(renewed["user_id"], ann.uid);
    EXPECT_EQ(renewed["token_type"], "Bearer");
    EXPECT_EQ(renewed["expires_in"], "3600");
    EXPECT_EQ(service.Accounts("lookup", {{"idToken", renewed["id_token"]}})["users"][0]["localId"],
              ann.uid);

    // The same endpoint also takes a JSON body, with camelCase names in place of the form's.
    auto asJson =
        service.PostJson("/securetoken.googleapis.com/v1/token?key=" + service.Service().ApiKey(),
                         {{"grantType", "refresh_token"}, {"refreshToken", "made-up"}});
    EXPECT_EQ(RunningService::ErrorMessage(asJson), "INVALID_REFRESH_TOKEN");
}

// Ann's changes happen at the very time of her sign-up, so her sign-in is recent. Bob's come six
// minutes later, when his is not, until he signs in again.
TEST(Accounts, DeletionAndCredentialChangesNeedARecentSignIn) {
    RunningService service;
    auto ann = service.SignUp("ann@example.test");
    auto bob = service.SignUp("bob@example.test");
    EXPECT_EQ(RunningService::ErrorMessage(service.Accounts(
                  "update", {{"idToken", ann.idToken}, {"email", "bob@example.test"}})),
              "EMAIL_EXISTS");
    auto renamed = service.Accounts("update", {{"idToken", ann.idToken},
                                               {"displayName", "Ann"},
                                               {"password", "secret9"},
                                               {"returnSecureToken", true}});
    EXPECT_EQ(renamed["displayName"], "Ann");
    // The change ends the earlier session, so a client that wants to stay signed in must take the
    // new tokens from this reply.
    ASSERT_TRUE(renamed.contains("refreshToken"));
    // The password change ended the other session of the account.
    auto old =
        service.PostJson("/securetoken.googleapis.com/v1/token?key=" + service.Service().ApiKey(),
                         {{"grantType", "refresh_token"}, {"refreshToken", ann.refreshToken}});
    EXPECT_EQ(RunningService::ErrorMessage(old), "INVALID_REFRESH_TOKEN");

    // Six minutes make the sign-in too old, yet ID tokens last an hour. The refusals below
    // therefore come from the age of the sign-in and not from an expired token.
    service.Clock().Advance(std::chrono::minutes(6));
    auto refreshed =
        service.PostJson("/securetoken.googleapis.com/v1/token?key=" + service.Service().ApiKey(),
                         {{"grantType", "refresh_token"}, {"refreshToken", bob.refreshToken}});
    json bobToken = {{"idToken", refreshed["id_token"]}};
    // A refreshed token keeps the time of the sign-in, which is now too old.
    for (const char* change : {"email", "password"}) {
        json body = bobToken;
        // One value serves both fields: it is a well-formed address and also long enough as a
        // password, so neither change can fail for its form.
        body[change] = "new-value@example.test";
        EXPECT_EQ(RunningService::ErrorMessage(service.Accounts("update", body)),
                  "CREDENTIAL_TOO_OLD_LOGIN_AGAIN")
            << change;
    }
    EXPECT_EQ(RunningService::ErrorMessage(service.Accounts("delete", bobToken)),
              "CREDENTIAL_TOO_OLD_LOGIN_AGAIN");
    // A display name is not a credential, so the same old sign-in is good enough to change it.
    EXPECT_EQ(service.Accounts("update", {{"idToken", refreshed["id_token"]},
                                          {"displayName", "Bob"}})["displayName"],
              "Bob");

    auto fresh = service.Accounts("signInWithPassword",
                                  {{"email", "bob@example.test"}, {"password", "secret1"}});
    EXPECT_EQ(service.Accounts("delete", {{"idToken", fresh["idToken"]}}), json::object());
    // The deleted account's tokens, still unexpired and well signed, speak for no one.
    EXPECT_EQ(
        RunningService::ErrorMessage(service.Accounts("lookup", {{"idToken", fresh["idToken"]}})),
        "USER_NOT_FOUND");
    // The database must refuse the deleted account's token as well, not only the account calls. It
    // answers with the status 401.
    EXPECT_EQ(service.Http()
                  .Get("/users/" + bob.uid + ".json?auth=" + fresh["idToken"].get<std::string>())
                  ->status,
              401);
    EXPECT_EQ(RunningService::ErrorMessage(service.Accounts(
                  "signInWithPassword", {{"email", "bob@example.test"}, {"password", "secret1"}})),
              "EMAIL_NOT_FOUND");
}

// A password change locks out a thief's copy of an ID token too, not only its refresh token.
TEST(Accounts, IdTokensIssuedBeforeAPasswordChangeAreRefused) {
    RunningService service;
    auto stolen = service.SignUp("ann@example.test");
    // The test clock stands still unless advanced. Without this step the stolen token would carry
    // the same time as the password change and could not be told apart as older.
    service.Clock().Advance(std::chrono::seconds(5));
    auto owner = service.Accounts("signInWithPassword",
                                  {{"email", "ann@example.test"}, {"password", "secret1"}});
    auto changed = service.Accounts(
        "update",
        {{"idToken", owner["idToken"]}, {"password", "secret9"}, {"returnSecureToken", true}});
    ASSERT_EQ(RunningService::ErrorMessage(changed), "");
    std::string node = "/users/" + stolen.uid + ".json?auth=";
    EXPECT_EQ(service.Http().Get(node + stolen.idToken)->status, 401);
    // Writing is tried as well as reading, since the stolen token must open neither.
    EXPECT_EQ(service.Http().Put(node + stolen.idToken, "1", "application/json")->status, 401);
    EXPECT_EQ(RunningService::ErrorMessage(service.Accounts(
                  "update", {{"idToken", stolen.idToken}, {"password", "thief99"}})),
              "INVALID_ID_TOKEN");
    // The token the change handed back works, and the new password still signs in.
    std::string fresh = changed["idToken"];
    // Nothing was ever stored at this node, as the thief's write was refused. The 200 therefore
    // speaks of access granted, not of data found.
    EXPECT_EQ(service.Http().Get(node + fresh)->status, 200);
    EXPECT_EQ(RunningService::ErrorMessage(service.Accounts(
                  "signInWithPassword", {{"email", "ann@example.test"}, {"password", "secret9"}})),
              "");
}

TEST(Accounts, RepeatedFailuresThrottleSignInForTenMinutes) {
    RunningService service;
    service.SignUp("ann@example.test");
    json wrong = {{"email", "ann@example.test"}, {"password", "wrong-password"}};
    json right = {{"email", "ann@example.test"}, {"password", "secret1"}};
    // All ten failures still get the ordinary answer; the block shows from the eleventh attempt
    // on.
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(RunningService::ErrorMessage(service.Accounts("signInWithPassword", wrong)),
                  "INVALID_PASSWORD");
    }
    // Even the right password waits: the throttle must not reveal it.
    EXPECT_EQ(RunningService::ErrorMessage(service.Accounts("signInWithPassword", right)),
              "TOO_MANY_ATTEMPTS_TRY_LATER");
    // The clock has not moved since the failures, so this lands exactly on the end of the block,
    // which must already be open again.
    service.Clock().Advance(std::chrono::minutes(10));
    EXPECT_EQ(RunningService::ErrorMessage(service.Accounts("signInWithPassword", right)), "");
}

// Each update must change its own field alone. If both requests read the whole account and wrote
// it back, the later one would restore the old value of the other's field.
TEST(Accounts, UpdatesOfDifferentFieldsAtOnceKeepEachOther) {
    RunningService service;
    auto ann = service.SignUp("ann@example.test");
    const std::string path =
        "/identitytoolkit.googleapis.com/v1/accounts:update?key=" + service.Service().ApiKey();
    // Runs on two threads at once, so each call opens its own connection and the two requests can
    // overlap in the service.
    auto update = [&](json body) {
        body["idToken"] = ann.idToken;
        httplib::Client client("127.0.0.1", service.Service().Port());
        auto reply = client.Post(path, body.dump(), "application/json");
        EXPECT_TRUE(reply && reply->status == 200) << body.dump();
    };
    // A lost change shows only now and then, so try a few times.
    for (int round = 0; round < 20; ++round) {
        // Fresh values in each round, so that a value left from the round before cannot pass for
        // this one's.
        const std::string name = "Ann " + std::to_string(round);
        const std::string email = "ann" + std::to_string(round) + "@example.test";
        std::thread renaming([&] { update({{"displayName", name}}); });
        std::thread moving([&] { update({{"email", email}}); });
        renaming.join();
        moving.join();
        // Ann's first ID token serves for all rounds: a new address does not end it, as a new
        // password would.
        auto users = service.Accounts("lookup", {{"idToken", ann.idToken}})["users"];
        ASSERT_EQ(users.size(), 1u);
        ASSERT_EQ(users[0]["displayName"], name) << "round " << round;
        ASSERT_EQ(users[0]["email"], email) << "round " << round;
    }
}

}  // namespace
