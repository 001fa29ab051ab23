// The REST client's accounts against a loopback fake of the service.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "platform/backend/auth.h"
#include "platform/backend/auth_error.h"
#include "platform/backend/credential.h"
#include "platform/backend/database.h"
#include "platform/backend/database_reference.h"
#include "tests/platform/backend/rest_fake_server.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_scene.h"

namespace backend::testing_rest {
namespace {

// Parses without exceptions: a body that is not JSON gives a discarded value, so comparing it with
// the expected object fails the test instead of throwing.
nlohmann::json Body(const Received& request) {
    return nlohmann::json::parse(request.body, nullptr, false);
}

// The lifetime is in seconds and sent as a string. The default hour outlasts a test, so the token
// is renewed for its age only where a test passes a short one.
std::string SignInAnswer(const std::string& expiresIn = "3600") {
    return nlohmann::json{
        {"localId", "u1"},   {"email", "ann@example.test"}, {"displayName", "Ann"},
        {"idToken", "id-1"}, {"refreshToken", "refresh-1"}, {"expiresIn", expiresIn}}
        .dump();
}

class RestAuthTest : public ::testing::Test {
  protected:
    // Registers the account routes, starts the server and only then builds the client from its
    // endpoints. A test that needs further routes registers them before calling this. The path
    // begins with the real service's host name, which keeps the account, token and database routes
    // apart on one server.
    void StartWith(std::string signInAnswer) {
        const std::string prefix = "/identitytoolkit.googleapis.com/v1/accounts:";
        // The pattern lets one answer serve all three ways to sign in, so a test that cares which
        // one was used has to check the request's path.
        server.Answer(prefix + "(signUp|signInWithPassword|signInWithIdp)", 200, signInAnswer);
        // This answer carries no tokens, so after an update the client goes on with those from the
        // sign-in.
        server.Answer(prefix + "update", 200,
                      R"({"localId":"u1","email":"new@example.test","displayName":"Bea"})");
        server.Answer(prefix + "delete", 200, "{}");
        server.Start();
        services = std::make_shared<RestServices>(server.ClientEndpoints(), data.Path());
        auth = services->GetAuth();
    }

    testing_support::TestScene scene;
    // Members are destroyed from the last to the first: the client goes before the server it talks
    // to and the directory that holds its session file.
    testing_support::TempDir data;
    FakeServer server;
    std::shared_ptr<RestServices> services;
    std::shared_ptr<Auth> auth;
};

TEST_F(RestAuthTest, SignUpSignsInReportsTheStateAndSignOutEndsIt) {
    StartWith(SignInAnswer());
    std::vector<std::string> reports;
    // A subscriber also hears of the state it starts with, so the first report is nobody, before
    // the sign-in adds u1.
    auto connection = auth->SubscribeStateChanged([&] {
        auto user = auth->CurrentUser();
        reports.push_back(user ? user->UserId() : "nobody");
    });
    auto task = auth->CreateUserWithEmailAndPasswordAsync("ann@example.test", "secret1");
    ASSERT_TRUE(Await(task));
    ASSERT_TRUE(task.IsCompletedSuccessfully());
    auto user = task.Result();
    EXPECT_EQ(user->UserId(), "u1");
    EXPECT_EQ(user->Email(), "ann@example.test");
    EXPECT_EQ(user->DisplayName(), "Ann");
    EXPECT_EQ(user->ProviderId(), EmailAuthProvider::ProviderId);
    // The task's result and the current user are the same object, not two copies of one account.
    EXPECT_EQ(auth->CurrentUser(), user);

    auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].path, "/identitytoolkit.googleapis.com/v1/accounts:signUp");
    EXPECT_EQ(requests[0].query["key"], "test-key");
    EXPECT_EQ(Body(requests[0]), (nlohmann::json{{"email", "ann@example.test"},
                                                 {"password", "secret1"},
                                                 {"returnSecureToken", true}}));

    auth->SignOut();
    // The report of the sign-out is delivered by a frame; without this one the last nobody could
    // be missing from the list.
    scene.RunFrames(1);
    EXPECT_EQ(auth->CurrentUser(), nullptr);
    EXPECT_EQ(reports, (std::vector<std::string>{"nobody", "u1", "nobody"}));
    EXPECT_FALSE(std::filesystem::exists(data.Path() / "backend-session.json"))
        << "a signed-out session is not restored";
}

TEST_F(RestAuthTest, FacebookCredentialGoesInThePostBodyAndNamesTheProvider) {
    StartWith(SignInAnswer());
    auto task = auth->SignInWithCredentialAsync(FacebookAuthProvider::GetCredential("tok&en"));
    ASSERT_TRUE(Await(task));
    ASSERT_TRUE(task.IsCompletedSuccessfully());
    EXPECT_EQ(task.Result()->ProviderId(), "facebook.com");
    auto body = Body(server.Requests().at(0));
    EXPECT_EQ(server.Requests()[0].path,
              "/identitytoolkit.googleapis.com/v1/accounts:signInWithIdp");
    // The post body is form data inside a JSON string. The token's & has to be escaped as %26, or
    // it would end the access_token field and leave a token of just tok.
    EXPECT_EQ(body["postBody"], "access_token=tok%26en&providerId=facebook.com");
    EXPECT_TRUE(body["requestUri"].get<std::string>().starts_with("http"));
    EXPECT_EQ(body["returnSecureToken"], true);
}

TEST_F(RestAuthTest, FailuresCarryTheServicesCodeInsideTheAggregate) {
    std::mutex mutex;  // the server answers on its own thread
    std::string message;
    // The handler reads message anew for each request, so one running server can play every
    // failure in the table.
    server.On("/identitytoolkit.googleapis.com/v1/accounts:signInWithPassword",
              [&](const Received&, httplib::Response& response) {
                  std::lock_guard lock(mutex);
                  response.status = 400;
                  response.set_content(
                      nlohmann::json{{"error", {{"code", 400}, {"message", message}}}}.dump(),
                      "application/json");
              });
    server.Start();
    services = std::make_shared<RestServices>(server.ClientEndpoints(), data.Path());
    // The code is the part before the colon, so the longer WEAK_PASSWORD text still maps to
    // WeakPassword. Two different messages mean WrongPassword, and a message the client does not
    // know becomes the general Failure.
    const struct {
        const char* message;
        AuthError code;
    } cases[] = {
        {"EMAIL_EXISTS", AuthError::EmailAlreadyInUse},
        {"INVALID_PASSWORD", AuthError::WrongPassword},
        {"INVALID_LOGIN_CREDENTIALS", AuthError::WrongPassword},
        {"WEAK_PASSWORD : Password should be at least 6 characters", AuthError::WeakPassword},
        {"MISSING_PASSWORD", AuthError::MissingPassword},
        {"EMAIL_NOT_FOUND", AuthError::UserNotFound},
        {"SOMETHING_NEW", AuthError::Failure},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        {
            // The lock covers just the change of the text. Held through Await, it would block the
            // handler, and the answer being waited for could not come.
            std::lock_guard lock(mutex);
            message = c.message;
        }
        auto task = services->GetAuth()->SignInWithEmailAndPasswordAsync("a@b.test", "x");
        ASSERT_TRUE(Await(task));
        EXPECT_TRUE(task.IsFaulted());
        EXPECT_EQ(ErrorCode(task), static_cast<int>(c.code));
    }
    // None of the failed attempts leaves a user behind.
    EXPECT_EQ(services->GetAuth()->CurrentUser(), nullptr);

    // Here no answer arrives at all, unlike the status 400 above, and the caller must be able to
    // tell the two apart by the error code.
    testing_support::RefusingPort refusing;
    Endpoints nowhere = server.ClientEndpoints();
    nowhere.auth = "http://127.0.0.1:" + std::to_string(refusing.Port());
    auto offline = std::make_shared<RestServices>(nowhere, "")
                       ->GetAuth()
                       ->SignInWithEmailAndPasswordAsync("a@b.test", "x");
    ASSERT_TRUE(Await(offline));
    EXPECT_EQ(ErrorCode(offline), static_cast<int>(AuthError::NetworkRequestFailed));
}

TEST_F(RestAuthTest, AccountRequestsUseTheIdTokenAndEndWithTheSession) {
    StartWith(SignInAnswer());
    auto signIn = auth->SignInWithEmailAndPasswordAsync("ann@example.test", "secret1");
    ASSERT_TRUE(Await(signIn));
    auto user = signIn.Result();

    // Each update is awaited before the next starts, so the order of the recorded requests is
    // fixed: sign-in, email, profile.
    auto email = user->UpdateEmailAsync("new@example.test");
    ASSERT_TRUE(Await(email));
    auto profile = user->UpdateUserProfileAsync({"Bea"});
    ASSERT_TRUE(Await(profile));
    EXPECT_TRUE(email.IsCompletedSuccessfully());
    EXPECT_EQ(user->Email(), "new@example.test");
    EXPECT_EQ(user->DisplayName(), "Bea");
    auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 3u);
    // Starts at 1 because request 0 is the sign-in, which has no ID token to send yet.
    for (std::size_t i = 1; i < 3; ++i) {
        EXPECT_EQ(requests[i].path, "/identitytoolkit.googleapis.com/v1/accounts:update");
        EXPECT_EQ(Body(requests[i])["idToken"], "id-1");
    }
    EXPECT_EQ(Body(requests[1])["email"], "new@example.test");
    EXPECT_EQ(Body(requests[2])["displayName"], "Bea");

    auto deletion = user->DeleteAsync();
    ASSERT_TRUE(Await(deletion));
    EXPECT_TRUE(deletion.IsCompletedSuccessfully());
    // Deleting the account also signs it out, with no call to SignOut.
    EXPECT_EQ(auth->CurrentUser(), nullptr);

    // The account is gone: its requests fail without reaching the service.
    auto late = user->UpdatePasswordAsync("secret2");
    ASSERT_TRUE(Await(late));
    EXPECT_EQ(ErrorCode(late), static_cast<int>(AuthError::NoSignedInUser));
    // Sign-in, two updates and the deletion make four; the late password change adds none. The
    // user object held by the test stays usable and reports NoSignedInUser.
    EXPECT_EQ(server.Requests().size(), 4u);
}

TEST(RestAuthUpdates, RunOneAtATimeSoThatALaterAnswerNeverBringsBackOlderValues) {
    testing_support::TestScene scene;
    testing_support::TempDir data;
    FakeServer server;
    const std::string prefix = "/identitytoolkit.googleapis.com/v1/accounts:";
    server.Answer(prefix + "signInWithPassword", 200, SignInAnswer());
    // Each answer is the account as the service left it, with new tokens. The
    // first is slow: asked at once, the second would overtake it.
    std::mutex mutex;
    // The three counters are shared by the server's handler threads and changed under the mutex.
    // mostInFlight keeps the highest number of updates being handled at one time.
    int inFlight = 0;
    int mostInFlight = 0;
    int answered = 0;
    server.On(prefix + "update", [&](const Received&, httplib::Response& response) {
        int number = 0;
        {
            std::lock_guard lock(mutex);
            mostInFlight = std::max(mostInFlight, ++inFlight);
            number = ++answered;
        }
        // Sleeps without the lock, so that an overlapping second update could enter and raise
        // mostInFlight to 2. With the lock held it would wait outside and the overlap would go
        // unseen.
        if (number == 1) std::this_thread::sleep_for(std::chrono::milliseconds(200));
        // The first answer still has the old name Ann with id-2 and refresh-2; the second has Bea
        // with id-3 and refresh-3. Taken in the wrong order, the first would bring Ann back.
        const char* name = number == 1 ? "Ann" : "Bea";
        response.set_content(
            nlohmann::json{{"localId", "u1"},
                           {"email", "new@example.test"},
                           {"displayName", name},
                           {"idToken", "id-" + std::to_string(number + 1)},
                           {"refreshToken", "refresh-" + std::to_string(number + 1)},
                           {"expiresIn", "3600"}}
                .dump(),
            "application/json");
        std::lock_guard lock(mutex);
        // The count goes down after the answer is filled in, so the sleep lies wholly within the
        // time counted as in flight.
        --inFlight;
    });
    server.Start();
    auto services = std::make_shared<RestServices>(server.ClientEndpoints(), data.Path());
    auto signIn = services->GetAuth()->SignInWithEmailAndPasswordAsync("ann@example.test", "x1");
    ASSERT_TRUE(Await(signIn));
    auto user = signIn.Result();

    auto email = user->UpdateEmailAsync("new@example.test");
    // Started while the email update is still under way, which is the overlap the client has to
    // prevent.
    auto profile = user->UpdateUserProfileAsync({"Bea"});
    // Waiting for the second is enough: updates run in order, so the first is complete by then, as
    // the next check confirms.
    ASSERT_TRUE(Await(profile));
    EXPECT_TRUE(email.IsCompletedSuccessfully());
    EXPECT_TRUE(profile.IsCompletedSuccessfully());
    EXPECT_EQ(mostInFlight, 1);
    EXPECT_EQ(user->DisplayName(), "Bea");
    EXPECT_EQ(user->Email(), "new@example.test");
    auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(Body(requests[1])["email"], "new@example.test");
    EXPECT_EQ(Body(requests[2])["displayName"], "Bea");
    // The tokens in force are the last answer's.
    EXPECT_EQ(Body(requests[2])["idToken"], "id-2");
    auto kept =
        nlohmann::json::parse(std::ifstream(data.Path() / "backend-session.json"), nullptr, false);
    // The session file follows the newest answer too; an older refresh token in it would be used
    // at the next start.
    EXPECT_EQ(kept.value("refreshToken", ""), "refresh-3");
}

TEST_F(RestAuthTest, AnExpiringTokenIsRenewedBeforeTheRequestThatNeedsIt) {
    server.Answer(
        "/securetoken.googleapis.com/v1/token", 200,
        R"({"id_token":"id-2","refresh_token":"refresh-2","expires_in":"3600","user_id":"u1"})");
    server.Answer("/users/u1.json", 200, "null");
    // With 30 seconds left the token counts as expiring, so it is renewed before the first read
    // although it has not run out.
    StartWith(SignInAnswer("30"));
    ASSERT_TRUE(Await(auth->SignInWithEmailAndPasswordAsync("ann@example.test", "secret1")));

    auto node = services->GetDatabase()->GetReference("users/u1");
    // Two reads, to show that the renewal happens once: sign-in, renewal, read and read make four
    // requests.
    for (int i = 0; i < 2; ++i) {
        auto read = node.GetValueAsync();
        ASSERT_TRUE(Await(read));
        EXPECT_TRUE(read.IsCompletedSuccessfully());
    }
    auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 4u);
    EXPECT_EQ(requests[1].path, "/securetoken.googleapis.com/v1/token");
    // The renewal is sent as form data, not as JSON like the account requests.
    EXPECT_EQ(requests[1].body, "grant_type=refresh_token&refresh_token=refresh-1");
    EXPECT_EQ(requests[2].query["auth"], "id-2");
    EXPECT_EQ(requests[3].query["auth"], "id-2") << "the renewed token lasts";
}

TEST_F(RestAuthTest, TheSessionOutlivesARestartUntilTheServiceRefusesIt) {
    std::mutex mutex;  // the server answers on its own thread
    // Decides how the token route answers, so the test can have the service turn against the
    // session between two runs.
    int refreshStatus = 200;
    server.On("/securetoken.googleapis.com/v1/token", [&](const Received&, httplib::Response& r) {
        std::lock_guard lock(mutex);
        r.status = refreshStatus;
        r.set_content(refreshStatus == 200
                          ? R"({"id_token":"id-2","refresh_token":"refresh-2","expires_in":"3600"})"
                          : R"({"error":{"code":400,"message":"INVALID_REFRESH_TOKEN"}})",
                      "application/json");
    });
    server.Answer("/users/u1.json", 200, "null");
    StartWith(SignInAnswer());
    ASSERT_TRUE(Await(auth->SignInWithEmailAndPasswordAsync("ann@example.test", "secret1")));
    auto file = data.Path() / "backend-session.json";
    ASSERT_TRUE(std::filesystem::exists(file));
    // The file holds a refresh token, so its permissions are checked exactly: read and write for
    // the owner and nothing for group or others.
    EXPECT_EQ(std::filesystem::status(file).permissions(),
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);

    // The next run: signed in at once, its first request renews the ID token.
    auto restarted = std::make_shared<RestServices>(server.ClientEndpoints(), data.Path());
    // Asked without waiting or running a frame: the user comes from the file, before the service
    // has been contacted.
    auto user = restarted->GetAuth()->CurrentUser();
    ASSERT_NE(user, nullptr);
    EXPECT_EQ(user->UserId(), "u1");
    EXPECT_EQ(user->Email(), "ann@example.test");
    EXPECT_EQ(user->ProviderId(), "password");
    auto read = restarted->GetDatabase()->GetReference("users/u1").GetValueAsync();
    ASSERT_TRUE(Await(read));
    EXPECT_TRUE(read.IsCompletedSuccessfully());
    EXPECT_EQ(server.Requests().back().query["auth"], "id-2");
    // The request before the last is the renewal, made with the refresh token the first run
    // stored; the read that set it off follows with the new ID token.
    EXPECT_EQ(server.Requests().end()[-2].body, "grant_type=refresh_token&refresh_token=refresh-1");

    // A run after that: the account was removed meanwhile, so the session ends.
    {
        std::lock_guard lock(mutex);
        refreshStatus = 400;
    }
    // This client also starts signed in from the file; the refusal comes only when its first
    // request tries to renew the token.
    auto third = std::make_shared<RestServices>(server.ClientEndpoints(), data.Path());
    std::vector<bool> reports;
    auto connection = third->GetAuth()->SubscribeStateChanged(
        [&] { reports.push_back(third->GetAuth()->CurrentUser() != nullptr); });
    auto refused = third->GetDatabase()->GetReference("users/u1").GetValueAsync();
    ASSERT_TRUE(Await(refused));
    // Lets the report of the ended session arrive after the read has failed.
    scene.RunFrames(1);
    EXPECT_TRUE(refused.IsFaulted());
    // True is the restored session at the time of subscribing, false its end when the renewal is
    // refused. The file goes as well, so a further start would not restore the session.
    EXPECT_EQ(reports, (std::vector<bool>{true, false}));
    EXPECT_FALSE(std::filesystem::exists(file));
}

}  // namespace
}  // namespace backend::testing_rest
