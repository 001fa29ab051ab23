/*
 * Exercises the static AuthManager calls against a scripted backend and social login inside a test
 * scene. The fixture loads a scene holding the backend start-up, the wrapper and the album
 * registry; a test then makes a request, runs frames so that its completion arrives, and compares
 * recorded events, log lines and backend state. State reports and callbacks go into one event
 * list, so their relative order is checked too. Login state is static and outlives a scene, which
 * is why the fixture resets it before and after.
 */
#include "quillora/accounts/auth_manager.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/backend/aggregate_exception.h"
#include "platform/backend/service_exception.h"
#include "platform/engine/scene_manager.h"
#include "quillora/albums/album_manager.h"
#include "quillora/core/firebase_initialize.h"
#include "tests/support/backend/scripted_auth.h"
#include "tests/support/backend/scripted_services.h"
#include "tests/support/backend/scripted_social_login.h"
#include "tests/support/log_lines.h"
#include "tests/support/temp_data_path.h"
#include "tests/support/test_scene.h"

namespace quillora {
namespace {

using backend::UserInfo;
using testing_support::Answer;
using testing_support::LevelledLines;
using testing_support::RequestKind;
using testing_support::ScriptedRequest;
using Lines = std::vector<std::string>;

// The last field is the provider. It decides what an update may touch: e-mail, name and password
// for a password account, the name alone for a facebook.com one.
const UserInfo kAnn{"u1", "Ann", "ann@example.test", "password"};
const UserInfo kCy{"u2", "Cy", "cy@social.test", "facebook.com"};
constexpr const char* kAnnPassword = "ann-secret-1";

// What a request failed by the service with `message` is logged with.
std::string Failure(const std::string& request, const std::string& message) {
    // The message appears twice, once in the brackets of the aggregate and once for the service
    // exception inside it.
    return "error: " + request +
           " encountered an error: backend::AggregateException: One or more errors occurred. (" +
           message + ") ---> backend::ServiceException: " + message;
}

// For refusals by the scripted model itself, whose message is the standard text of the error code.
std::string ModelFailure(const std::string& request, AuthError error) {
    return Failure(request, backend::AuthErrorText(error));
}

// The scene as the screen design builds it: the backend start-up, the
// wrapper (before or after it) and the album registry. Requests complete from
// the scripted model at once unless `answers` says otherwise for their kind.
class AuthManagerTest : public ::testing::Test {
  protected:
    // The start-up state is static, so whatever an earlier test left is reset before a scene is
    // built.
    AuthManagerTest() {
        FirebaseInitialize::ResetForTesting();
        backend->AnswerAutomatically(true);
        // The rule looks into the map at the time of a request, so a test can change answers after
        // the scene is loaded. An empty result leaves the request to the model.
        backend->SetRule([this](const ScriptedRequest& request) -> std::optional<Answer> {
            auto answer = answers.find(request.kind);
            if (answer == answers.end()) return std::nullopt;
            return answer->second;
        });
        backend->AddAccount(kAnn, kAnnPassword);
        // The builder runs again on a scene load: it reads authFirst at that moment and replaces
        // the albums pointer, so a pointer copied before a reload must not be used after it.
        engine::SceneManager::RegisterScene("Main", [this](engine::Scene& built) {
            if (authFirst) AddAuthManager(built);
            built.CreateObject("Backend")->AddComponent<FirebaseInitialize>();
            if (!authFirst) AddAuthManager(built);
            albums = built.CreateObject("Albums")->AddComponent<AlbumManager>();
        });
    }
    ~AuthManagerTest() override {
        FirebaseInitialize::ResetForTesting();
        AuthManager::SetSignedOut();
    }

    // The listener is attached as soon as the component exists, before frames run, so the first
    // report is not missed. It stores the login state as it stands while the event is raised,
    // which lets tests see what a listener would read.
    void AddAuthManager(engine::Scene& built) {
        built.CreateObject("Auth")->AddComponent<AuthManager>()->AuthStateChanged.AddListener(
            [this] {
                events.push_back(AuthManager::IsRecentLogin() ? "state " + AuthManager::UserId()
                                                              : "state out");
            });
    }

    // Loads the scene, lets its first state report and the user node settle,
    // and forgets what that logged and raised.
    void Start() {
        // Requests already made stay recorded, so a test that calls this in a loop takes a count
        // afterwards and looks at what was added.
        engine::SceneManager::LoadScene("Main");
        scene.RunFrames(3);
        scene.Log().Clear();
        events.clear();
    }

    // Writes the error as its number, so a success reads "callback true 0".
    AuthManager::SignInCallback Record() {
        return [this](bool success, AuthError error) {
            events.push_back("callback " + std::string(success ? "true " : "false ") +
                             std::to_string(static_cast<int>(error)));
        };
    }

    // One album in the registry and one in the temporary slot.
    void FillRegistry() {
        // The first album is copied to the list, and the second call makes sure the temporary slot
        // is filled too. Tests can then tell whether both places were emptied.
        albums->MakeAlbumTemp();
        albums->CopyAlbumTempToList();
        albums->MakeAlbumTemp();
        // A fatal assertion in a helper returns from the helper only; the calling test would go
        // on.
        ASSERT_EQ(albums->AlbumsCount(), 1);
    }

    // The authentication requests made, in order.
    std::vector<std::string> RequestKinds() const {
        std::vector<std::string> kinds;
        for (const auto& request : backend->Requests()) {
            // This relies on the order of the enum: kinds declared between CreateUser and
            // UpdatePassword are listed and others are dropped, so a new authentication kind has
            // to be placed within that range.
            if (request.kind >= RequestKind::CreateUser &&
                request.kind <= RequestKind::UpdatePassword) {
                kinds.push_back(testing_support::RequestKindName(request.kind));
            }
        }
        return kinds;
    }

    // Looks for the text anywhere in a line, so a password or token inside a longer message is
    // found too.
    bool LogMentions(const std::string& secret) const {
        for (const auto& line : scene.Log().Lines()) {
            if (line.find(secret) != std::string::npos) return true;
        }
        return false;
    }

    // The scene is declared first and so destroyed last, after the scripted services below it.
    testing_support::TestScene scene;
    testing_support::ScriptedBackend backend;
    testing_support::ScriptedSocial social;
    testing_support::TempDataPath data;
    // An entry stays in force until it is overwritten or the map is cleared, so loops whose cases
    // differ in the kinds they script clear it first.
    std::map<RequestKind, Answer> answers;
    bool authFirst = true;
    AlbumManager* albums = nullptr;
    std::vector<std::string> events;
};

// The wrapper may start before or after the backend is ready, and readiness may need a repair
// first. In these orders it must report the state once, neither missing the report nor raising it
// twice.
TEST_F(AuthManagerTest, HearsTheFirstStateReportWhicheverComponentStartsFirst) {
    struct Case {
        const char* name;
        bool authFirst;
        backend::DependencyStatus dependencies;
    };
    for (const auto& c : {
             Case{"wrapper first", true, backend::DependencyStatus::Available},
             Case{"wrapper after the ready event", false, backend::DependencyStatus::Available},
             Case{"ready after a repair", false, backend::DependencyStatus::UnavailableMissing},
         }) {
        SCOPED_TRACE(c.name);
        FirebaseInitialize::ResetForTesting();
        // Stale values prove that the report itself resets the fields; without them an untouched
        // field could pass for a cleared one.
        AuthManager::SetSignedIn("stale", "stale", "stale");
        authFirst = c.authFirst;
        backend->SetDependencyStatus(c.dependencies);
        events.clear();
        engine::SceneManager::LoadScene("Main");
        scene.RunFrames(3);
        EXPECT_NE(AuthManager::Instance(), nullptr);
        EXPECT_EQ(events, Lines{"state out"});
        EXPECT_FALSE(AuthManager::IsRecentLogin());
        EXPECT_EQ(AuthManager::UserId(), "");
        // Signed out, the name and e-mail fall back to the placeholder words "name" and "email",
        // while the id becomes empty.
        EXPECT_EQ(AuthManager::UserName(), "name");
        EXPECT_EQ(AuthManager::UserEmail(), "email");

        // A reload finds the flag already set and then the event again: one report still.
        events.clear();
        engine::SceneManager::LoadScene("Main");
        scene.RunFrames(3);
        EXPECT_EQ(events, Lines{"state out"});
    }
}

TEST_F(AuthManagerTest, AKeptSessionIsSignedInWithItsNodeAndSigningOutEmptiesTheRegistry) {
    // Signing in before the scene is loaded plays a session kept from an earlier run.
    backend->SignInAs(kAnn);
    Start();
    EXPECT_TRUE(AuthManager::IsRecentLogin());
    EXPECT_EQ(AuthManager::UserId(), "u1");
    EXPECT_EQ(AuthManager::UserName(), "Ann");
    EXPECT_EQ(AuthManager::UserEmail(), "ann@example.test");
    // Nobody created this node in the test: it appears once the signed-in state is reported, with
    // an empty string for the linked albums.
    EXPECT_EQ(backend->TreeJson("users/u1"), R"({"linked_albums":""})");

    FillRegistry();
    AuthManager::SignOut();
    // The registry is emptied inside the SignOut call, while the login fields wait for the report
    // that arrives a frame later. Code running between the two sees no albums but still a
    // signed-in user.
    EXPECT_EQ(albums->AlbumsCount(), 0);
    EXPECT_EQ(albums->AlbumTemp(), nullptr);
    EXPECT_TRUE(AuthManager::IsRecentLogin()) << "only the state report changes the fields";
    scene.RunFrames(1);
    EXPECT_EQ(events, Lines{"state out"});
    EXPECT_EQ(AuthManager::UserId(), "");
    EXPECT_EQ(AuthManager::UserName(), "name");
    EXPECT_EQ(AuthManager::UserEmail(), "email");
    EXPECT_EQ(LevelledLines(scene.Log()), Lines{"info: Signed out"});
    EXPECT_EQ(backend->TreeJson("users/u1"), R"({"linked_albums":""})") << "the node stays";
}

TEST_F(AuthManagerTest, WithTheBackendGoneReportsStillRaiseAndSignOutDoesNotThrow) {
    backend->SignInAs(kAnn);
    Start();
    // Taken while the services are still current, so the test can go on changing the user
    // afterwards.
    auto auth = backend->GetAuth();
    backend::Services::SetCurrent(nullptr);

    // Dropping the user triggers a state report at a time when the handler can no longer reach the
    // backend.
    static_cast<testing_support::ScriptedAuth&>(*auth).SetCurrent(nullptr);
    scene.RunFrames(1);
    EXPECT_EQ(events, Lines{"state out"});
    // The handler gets only part of the way: the login flag is already off when the failure stops
    // it, and the id is not yet cleared. The event is raised all the same.
    EXPECT_FALSE(AuthManager::IsRecentLogin());
    EXPECT_EQ(AuthManager::UserId(), "u1") << "what was set before the failure stays";

    AuthManager::SignOut();
    EXPECT_EQ(LevelledLines(scene.Log()),
              (Lines{"error: AuthManager, StateChanged, error",
                     "error: SignOut error: The backend is not set up."}));
}

// Registration takes two requests, one creating the account and one setting its name. The caller
// hears back after the first, so a failed second step costs the name but not the registration.
TEST_F(AuthManagerTest, ARegistrationCallsBackBeforeTheNameIsSetAndTakesTheNameWhenItIs) {
    struct Case {
        const char* name;
        std::optional<Answer> nameUpdate;  // none: completes from the model
        const char* userName;
        Lines nameLines;
    };
    int run = 0;
    for (const auto& c : {
             Case{"name set", std::nullopt, "Bea", {}},
             Case{"name refused",
                  Answer::Fail(17, "TOKEN_EXPIRED"),
                  "",
                  {"error: CreateUserWithEmailAndPasswordAsync cannot change DisplayName"}},
             Case{"name cancelled",
                  Answer::Cancel(),
                  "",
                  {"error: CreateUserWithEmailAndPasswordAsync cannot change DisplayName"}},
         }) {
        SCOPED_TRACE(c.name);
        // The round before left its new user signed in, so it is signed out before the scene
        // starts again.
        backend->GetAuth()->SignOut();
        Start();
        // Holding the name change keeps the moment between the two requests open for inspection.
        answers[RequestKind::UpdateProfile] = Answer::Hold();
        // The counter gives a new address per round, bea1 and then bea2; a repeated one would be
        // refused as already in use.
        AuthManager::RegistNewUser("Bea", "bea" + std::to_string(++run) + "@example.test",
                                   "bea-secret-1", Record());
        scene.RunFrames(1);
        // The model chooses the id, so it is read from the account added last.
        const std::string id = backend->Accounts().back().info.userId;
        EXPECT_EQ(events, (Lines{"state " + id, "callback true 0"}));
        EXPECT_EQ(AuthManager::UserName(), "") << "the report came before the name";
        // The two spaces after "successfully:" surround the display name, which is still empty
        // here.
        EXPECT_EQ(LevelledLines(scene.Log()),
                  (Lines{"info: Signed in password " + id,
                         "info: CreateUserWithEmailAndPasswordAsync successfully:  (" + id + ")",
                         "info: AnalyticsLoger.LogSingUp: methodName [password]"}));
        EXPECT_EQ(backend->AnalyticsEvents().back().name, "sign_up");

        scene.Log().Clear();
        // Pending returns positions in the request list, which serve both to read a request and to
        // end it.
        const auto profile = backend->Pending(RequestKind::UpdateProfile);
        ASSERT_EQ(profile.size(), 1u);
        EXPECT_EQ(backend->Requests()[profile[0]].body, "Bea");
        // The held request is ended by hand in the way the case asks for: completed, failed with
        // code 17, or cancelled.
        if (!c.nameUpdate) backend->Complete(profile[0]);
        if (c.nameUpdate && c.nameUpdate->kind == Answer::Kind::Fail) backend->Fail(profile[0], 17);
        if (c.nameUpdate && c.nameUpdate->kind == Answer::Kind::Cancel) backend->Cancel(profile[0]);
        scene.RunFrames(1);
        // A refused or cancelled change leaves the name empty, with one error line and no second
        // callback.
        EXPECT_EQ(AuthManager::UserName(), c.userName);
        EXPECT_EQ(LevelledLines(scene.Log()), c.nameLines);
        EXPECT_EQ(events.size(), 2u) << "a name change brings no state report";
        EXPECT_FALSE(LogMentions("bea-secret-1"));
    }
}

TEST_F(AuthManagerTest, ASignInCallsBackAfterTheStateReportAndRecordsTheLogin) {
    Start();
    AuthManager::SignInUser("ann@example.test", kAnnPassword, Record());
    scene.RunFrames(1);
    // The state report comes first, so a callback can already read the new user's id.
    EXPECT_EQ(events, (Lines{"state u1", "callback true 0"}));
    EXPECT_EQ(
        LevelledLines(scene.Log()),
        (Lines{"info: Signed in password u1", "info: Firebase user signin successfully: Ann (u1)",
               "info: AnalyticsLoger.LogLogin: methodName [password]"}));
    EXPECT_EQ(backend->AnalyticsEvents().back().name, "login");
    EXPECT_FALSE(LogMentions(kAnnPassword));
}

TEST_F(AuthManagerTest, FailedRegistrationsAndSignInsCallBackWithTheServiceCode) {
    using Begin = std::function<void(AuthManager::SignInCallback)>;
    // These return a function instead of making the request, so the table can be built before the
    // scene starts and the request goes out only once the round is set up.
    const auto registration = [](std::string email, std::string password) -> Begin {
        return [=](AuthManager::SignInCallback callback) {
            AuthManager::RegistNewUser("Bea", email, password, std::move(callback));
        };
    };
    const auto signIn = [](std::string email, std::string password) -> Begin {
        return [=](AuthManager::SignInCallback callback) {
            AuthManager::SignInUser(email, password, std::move(callback));
        };
    };
    // The service's exception sits inside a plain one, so the code has to be dug out one level
    // deeper than usual.
    const auto wrapped = std::make_shared<backend::Exception>(
        "Sign-in failed", std::make_shared<backend::ServiceException>(12, "INVALID_PASSWORD"));
    const std::string create = "CreateUserWithEmailAndPasswordAsync";
    const std::string signin = "SignInWithEmailAndPasswordAsync";
    struct Case {
        const char* name;
        Begin begin;
        std::optional<Answer> answer;  // none: from the model
        AuthError error;
        std::string line;
    };
    for (const auto& c : {
             Case{"e-mail in use", registration("ann@example.test", "bea-secret-1"), std::nullopt,
                  AuthError::EmailAlreadyInUse, ModelFailure(create, AuthError::EmailAlreadyInUse)},
             Case{"weak password", registration("bea@example.test", "abc"), std::nullopt,
                  AuthError::WeakPassword, ModelFailure(create, AuthError::WeakPassword)},
             Case{"no password", registration("bea@example.test", ""), std::nullopt,
                  AuthError::MissingPassword, ModelFailure(create, AuthError::MissingPassword)},
             Case{"registration cancelled", registration("bea@example.test", "bea-secret-1"),
                  Answer::Cancel(), AuthError::None, "error: " + create + " was canceled."},
             Case{"wrong password", signIn("ann@example.test", "not-anns-1"), std::nullopt,
                  AuthError::WrongPassword, ModelFailure(signin, AuthError::WrongPassword)},
             Case{"unknown account", signIn("zed@example.test", "zed-secret-1"), std::nullopt,
                  AuthError::UserNotFound, ModelFailure(signin, AuthError::UserNotFound)},
             Case{"service refused", signIn("ann@example.test", "not-anns-1"),
                  Answer::Fail(20, "API_KEY_INVALID"), AuthError::InvalidApiKey,
                  Failure(signin, "API_KEY_INVALID")},
             Case{"sign-in cancelled", signIn("ann@example.test", kAnnPassword), Answer::Cancel(),
                  AuthError::None, "error: " + signin + " was canceled."},
             Case{"code wrapped once", signIn("ann@example.test", kAnnPassword), Answer::Hold(),
                  AuthError::WrongPassword,
                  "error: " + signin +
                      " encountered an error: backend::AggregateException: One or more errors "
                      "occurred. (Sign-in failed) ---> backend::Exception: Sign-in failed ---> "
                      "backend::ServiceException: INVALID_PASSWORD"},
         }) {
        SCOPED_TRACE(c.name);
        answers.clear();
        Start();
        // A case makes just one of these two requests, so setting the same answer for both is
        // enough.
        if (c.answer) {
            answers[RequestKind::CreateUser] = *c.answer;
            answers[RequestKind::SignInWithPassword] = *c.answer;
        }
        c.begin(Record());
        // Only the case that holds its sign-in has something pending here; it is failed with the
        // nested exception, which an Answer::Fail of code and message does not express.
        for (auto pending : backend->Pending(RequestKind::SignInWithPassword))
            backend->FailWith(pending, wrapped);
        scene.RunFrames(1);
        // Exactly one event: the failure reaches the caller, and no state report comes with it.
        // Cancelled requests carry AuthError::None, so the false flag is what tells them from a
        // success.
        EXPECT_EQ(events, Lines{"callback false " + std::to_string(static_cast<int>(c.error))});
        EXPECT_EQ(LevelledLines(scene.Log()), Lines{c.line});
        // A registration that failed must not go on to set a name.
        EXPECT_TRUE(backend->Requests(RequestKind::UpdateProfile).empty());
        EXPECT_FALSE(AuthManager::IsRecentLogin());
    }
}

// The code is looked for only in an aggregate. Its inner exceptions are tried in order, both the
// exception itself and the one directly inside it, and the first service code found is returned.
// Anything else gives None.
TEST(AuthManagerErrorCode, DigsTheServiceCodeOutOfAnAggregate) {
    using backend::AggregateException;
    using backend::Exception;
    using backend::ServiceException;
    using List = std::vector<std::shared_ptr<const Exception>>;
    const auto service = [](int code) { return std::make_shared<ServiceException>(code, "x"); };
    // Without an argument this makes an exception with nothing inside, which the search has to
    // step over.
    const auto plain = [](std::shared_ptr<const Exception> inner = nullptr) {
        return std::make_shared<Exception>("plain", std::move(inner));
    };
    struct Case {
        const char* name;
        std::shared_ptr<const Exception> exception;
        AuthError error;
    };
    // In "first found wins" the plain exception has no code, so the search moves on to 38,
    // MissingPassword, and never gets to 8. In "wrapped twice" the code lies two levels below the
    // list entry and stays unfound. Code 999 has no named error and comes back as the same number.
    for (const auto& c : {
             Case{"none", nullptr, AuthError::None},
             Case{"not an aggregate", service(12), AuthError::None},
             Case{"plain wrapping the service's", plain(service(12)), AuthError::None},
             Case{"empty aggregate", std::make_shared<AggregateException>(List{}), AuthError::None},
             Case{"service's first", std::make_shared<AggregateException>(List{service(8)}),
                  AuthError::EmailAlreadyInUse},
             Case{"wrapped once", std::make_shared<AggregateException>(List{plain(service(23))}),
                  AuthError::WeakPassword},
             Case{"first found wins",
                  std::make_shared<AggregateException>(List{plain(), service(38), service(8)}),
                  AuthError::MissingPassword},
             Case{"wrapped twice is not dug for",
                  std::make_shared<AggregateException>(List{plain(plain(service(12)))}),
                  AuthError::None},
             Case{"other codes pass through",
                  std::make_shared<AggregateException>(List{service(17)}),
                  AuthError::InvalidUserToken},
             Case{"codes outside the list too",
                  std::make_shared<AggregateException>(List{service(999)}),
                  static_cast<AuthError>(999)},
         }) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(AuthManager::TryGetErrorCode(c.exception.get()), c.error);
    }
}

TEST(AuthManagerErrorCode, AnUnreadableAggregateIsLoggedAndHasNoCode) {
    testing_support::TestScene scene;
    // The aggregate holds a null where an inner exception should be. The lookup has to log this
    // and answer None instead of crashing or throwing.
    const backend::AggregateException broken({nullptr});
    EXPECT_EQ(AuthManager::TryGetErrorCode(&broken), AuthError::None);
    EXPECT_EQ(LevelledLines(scene.Log()), Lines{"error: Cant TryGetErrorCode"});
}

TEST_F(AuthManagerTest, AFacebookLoginSignsInWithItsTokenAndCallsBackOnSuccessOnly) {
    Start();
    AuthManager::FacebookLogin(Record());
    // The login asks for exactly these two permissions, in this order.
    ASSERT_EQ(social->Logins(),
              (std::vector<std::vector<std::string>>{{"public_profile", "email"}}));
    social->AnswerToken("fb-token-77");
    scene.RunFrames(2);
    const auto credential = backend->Requests(RequestKind::SignInWithCredential);
    ASSERT_EQ(credential.size(), 1u);
    // For a credential sign-in the recorded path is the provider and the body is its token.
    EXPECT_EQ(credential[0].path, "facebook.com");
    EXPECT_EQ(credential[0].body, "fb-token-77");
    const std::string id = backend->Accounts().back().info.userId;
    // As with a password sign-in, the state report comes before the callback.
    EXPECT_EQ(events, (Lines{"state " + id, "callback true 0"}));
    EXPECT_EQ(LevelledLines(scene.Log()),
              (Lines{"info: Signed in facebook.com " + id,
                     "info: SignInWithCredentialAsync successfully:  (" + id + ")",
                     "info: AnalyticsLoger.LogLogin: methodName [facebook.com]"}));
    EXPECT_FALSE(LogMentions("fb-token-77"));
}

// A login that fails at the social step or at the backend ends with at most a log line. The
// callback is never called, so a caller cannot use it to end a waiting screen.
TEST_F(AuthManagerTest, AFailedFacebookLoginStopsWithoutCallingBack) {
    struct Case {
        const char* name;
        std::function<void()> login;
        std::optional<Answer> credential;
        Lines lines;
    };
    const auto token = [this] { social->AnswerToken("fb-token-77"); };
    // Before any token: the SDK keeps the last one.
    for (const auto& c : {
             Case{"no token",
                  [this] {
                      social->Answer({false, "", "{}", std::nullopt});
                  },
                  std::nullopt,
                  {"error: Facebook login error"}},
             Case{"cancelled",
                  [this] { social->AnswerCancelled(); },
                  std::nullopt,
                  {"error: Facebook login error"}},
             Case{"error",
                  [this] { social->AnswerError("network down"); },
                  std::nullopt,
                  {"error: Facebook login error"}},
             Case{"no answer text", [this] { social->Answer({}); }, std::nullopt, {}},
             Case{"sign-in cancelled",
                  token,
                  Answer::Cancel(),
                  {"error: SignInWithCredentialAsync was canceled."}},
             Case{"sign-in failed",
                  token,
                  Answer::Fail(4, "INVALID_IDP_RESPONSE"),
                  {Failure("SignInWithCredentialAsync", "INVALID_IDP_RESPONSE")}},
         }) {
        SCOPED_TRACE(c.name);
        answers.clear();
        Start();
        if (c.credential) answers[RequestKind::SignInWithCredential] = *c.credential;
        // Counted per round because requests pile up over the loop. The difference is 1 only in
        // the cases where a token was handed on to the backend, and 0 where the social step had
        // already failed.
        const auto before = backend->Requests(RequestKind::SignInWithCredential).size();
        AuthManager::FacebookLogin(Record());
        c.login();
        scene.RunFrames(2);
        // Neither a callback nor a state report: the user stays signed out.
        EXPECT_EQ(events, Lines{});
        EXPECT_EQ(LevelledLines(scene.Log()), c.lines);
        EXPECT_EQ(backend->Requests(RequestKind::SignInWithCredential).size() - before,
                  c.credential ? 1u : 0u);
    }
}

// Deleting the account signs the user out, which clears the current id before the deletion
// callback runs. The id therefore has to be remembered from the start, or the wrong node would be
// removed.
TEST_F(AuthManagerTest, ADeletionRemovesTheNodeOfTheUserItStartedWithThenEmptiesTheRegistry) {
    backend->SignInAs(kAnn);
    Start();
    FillRegistry();
    // The callback notes the album count and the id at the moment it is called, which makes the
    // order visible: state report, then callback, then the emptied registry.
    AuthManager::DeleteAccount([&](bool deleted) {
        events.push_back("callback " + std::string(deleted ? "true" : "false") + " with " +
                         std::to_string(albums->AlbumsCount()) + " album, id '" +
                         AuthManager::UserId() + "'");
    });
    scene.RunFrames(3);
    // The deletion's own report emptied UserId first; the node removed is still u1's.
    EXPECT_EQ(events, (Lines{"state out", "callback true with 1 album, id ''"}));
    EXPECT_EQ(backend->TreeJson("users/u1"), "null");
    // The callback still saw one album, so the registry was emptied only after it returned.
    EXPECT_EQ(albums->AlbumsCount(), 0);
    EXPECT_EQ(albums->AlbumTemp(), nullptr);
    EXPECT_TRUE(backend->Accounts().empty());
    EXPECT_EQ(LevelledLines(scene.Log()), Lines{"info: Signed out"});
}

// A refusal is logged as a warning, and the login, the user node and the albums have to survive
// it, so the user can sign in again and retry.
TEST_F(AuthManagerTest, ARefusedDeletionCallsBackFalseAndKeepsEverything) {
    struct Case {
        const char* name;
        Answer answer;
        std::string line;
    };
    for (const auto& c : {
             Case{"needs a recent sign-in", Answer::Fail(9, "CREDENTIAL_TOO_OLD_LOGIN_AGAIN"),
                  "warning: DeleteAsync account encountered an error: "
                  "backend::AggregateException: One or more errors occurred. "
                  "(CREDENTIAL_TOO_OLD_LOGIN_AGAIN) ---> backend::ServiceException: "
                  "CREDENTIAL_TOO_OLD_LOGIN_AGAIN"},
             Case{"cancelled", Answer::Cancel(), "warning: DeleteAsync account was canceled."},
         }) {
        SCOPED_TRACE(c.name);
        backend->SignInAs(kAnn);
        Start();
        // The helper expects exactly one album afterwards, so it also shows that the reload began
        // with an empty registry.
        FillRegistry();
        answers[RequestKind::DeleteUser] = c.answer;
        AuthManager::DeleteAccount(
            [&](bool deleted) { events.push_back(deleted ? "deleted" : "not deleted"); });
        scene.RunFrames(2);
        EXPECT_EQ(events, Lines{"not deleted"});
        EXPECT_EQ(LevelledLines(scene.Log()), Lines{c.line});
        EXPECT_EQ(AuthManager::UserId(), "u1");
        EXPECT_EQ(backend->TreeJson("users/u1"), R"({"linked_albums":""})");
        EXPECT_EQ(albums->AlbumsCount(), 1);
    }
}

// With no user there is nothing to delete, and the call ends silently. UpdateUserInfo differs
// here: it calls back even when nobody is signed in.
TEST_F(AuthManagerTest, ADeletionWithNobodySignedInAsksNothingAndNeverCallsBack) {
    Start();
    AuthManager::DeleteAccount([&](bool) { events.push_back("callback"); });
    scene.RunFrames(2);
    EXPECT_EQ(events, Lines{});
    EXPECT_EQ(RequestKinds(), Lines{});
}

TEST_F(AuthManagerTest, AnUpdateOfAnEmailAccountCallsBackOnceEveryChangeHasEnded) {
    backend->SignInAs(kAnn);
    Start();
    // With the three changes held, the test decides in which order they end.
    for (auto kind :
         {RequestKind::UpdateEmail, RequestKind::UpdateProfile, RequestKind::UpdatePassword}) {
        answers[kind] = Answer::Hold();
    }
    AuthManager::UpdateUserInfo("ann@new.test", "Anna", "ann-secret-2",
                                [&] { events.push_back("callback"); });
    const auto pending = backend->Pending();
    // The requests go out in this fixed order, so the pending positions 0, 1 and 2 are e-mail,
    // name and password.
    ASSERT_EQ(RequestKinds(), (Lines{"UpdateEmail", "UpdateProfile", "UpdatePassword"}));
    ASSERT_EQ(pending.size(), 3u);
    // The password ends before the e-mail, against the order of the requests, so waiting for the
    // last request sent would not be enough.
    backend->Complete(pending[2]);
    backend->Complete(pending[0]);
    scene.RunFrames(2);
    EXPECT_EQ(events, Lines{});
    // The e-mail change has already completed, but the fields are refreshed only when the last of
    // the three has ended.
    EXPECT_EQ(AuthManager::UserEmail(), "ann@example.test");

    backend->Complete(pending[1]);
    scene.RunFrames(2);
    EXPECT_EQ(events, Lines{"callback"});
    EXPECT_EQ(AuthManager::UserEmail(), "ann@new.test");
    EXPECT_EQ(AuthManager::UserName(), "Anna");
    // The lines follow the order in which the changes ended, not the order in which they were
    // sent.
    EXPECT_EQ(LevelledLines(scene.Log()), (Lines{"info: User password updated successfully.",
                                                 "info: User email updated successfully.",
                                                 "info: User profile updated successfully."}));
    EXPECT_FALSE(LogMentions("ann-secret-2"));
}

TEST_F(AuthManagerTest, FailedUpdatesAreLoggedAndTheFieldsComeFromTheAccountAsItIs) {
    // Zed's account is there to occupy the address Ann asks for, so the model refuses the change
    // as already in use.
    backend->AddAccount({"u9", "Zed", "zed@example.test", "password"}, "zed-secret-1");
    backend->SignInAs(kAnn);
    Start();
    // Only the name change is scripted; the model refuses the taken address and the short password
    // by itself. One call thus meets three different failures.
    answers[RequestKind::UpdateProfile] = Answer::Cancel();
    std::optional<AuthManager::UserInfoUpdate> outcome;
    // This callback takes the outcome, with one error per change, where other tests pass one
    // without parameters. UpdateUserInfo accepts both forms.
    AuthManager::UpdateUserInfo("zed@example.test", "Anna", "abc",
                                [&](const AuthManager::UserInfoUpdate& update) {
                                    events.push_back("callback");
                                    outcome = update;
                                });
    scene.RunFrames(2);
    EXPECT_EQ(events, Lines{"callback"});
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->email, AuthError::EmailAlreadyInUse);
    EXPECT_EQ(outcome->name, AuthError::None) << "cancelled: refused without a code";
    EXPECT_EQ(outcome->password, AuthError::WeakPassword);
    // None of these errors asks for a fresh login, so a caller must not send the user back to the
    // sign-in screen.
    EXPECT_FALSE(outcome->NeedsRecentLogin());
    // The fields show what the account holds, not the values asked for.
    EXPECT_EQ(AuthManager::UserEmail(), "ann@example.test");
    EXPECT_EQ(AuthManager::UserName(), "Ann");
    EXPECT_EQ(LevelledLines(scene.Log()),
              (Lines{ModelFailure("UpdateEmailAsync", AuthError::EmailAlreadyInUse),
                     "error: UpdateUserProfileAsync was canceled.",
                     ModelFailure("UpdatePasswordAsync", AuthError::WeakPassword)}));
}

TEST_F(AuthManagerTest, AnUpdateOfASocialAccountChangesOnlyItsName) {
    struct Case {
        const char* name;
        std::string email;
        std::string userName;
        Lines requests;
    };
    for (const auto& c : {
             Case{"nothing changed", "cy@social.test", "Cy", {}},
             Case{"new e-mail and name", "cy@other.test", "Cyd", {"UpdateProfile"}},
         }) {
        SCOPED_TRACE(c.name);
        backend->SignInAs(kCy);
        Start();
        // Taken after the scene has started, so the requests left once these are removed belong to
        // the update alone.
        const auto before = RequestKinds();
        // With stale fields, the first case shows two things: changes are judged against the
        // account, as no request is sent, and the fields are refreshed from it even then.
        AuthManager::SetSignedIn("u2", "stale", "stale");
        AuthManager::UpdateUserInfo(c.email, c.userName, "cy-secret-1",
                                    [&] { events.push_back("callback"); });
        EXPECT_EQ(events, Lines{}) << "the callback comes after the call has returned";
        scene.RunFrames(2);
        EXPECT_EQ(events, Lines{"callback"});
        auto requests = RequestKinds();
        requests.erase(requests.begin(), requests.begin() + static_cast<long>(before.size()));
        EXPECT_EQ(requests, c.requests);
        // The second case asks for another address, yet the old one stays and no e-mail or
        // password request is made.
        EXPECT_EQ(AuthManager::UserEmail(), "cy@social.test");
        EXPECT_EQ(AuthManager::UserName(), c.userName);
    }
}

// An empty password means "leave it as it is". Sent on as a change, it would be a request the user
// never asked for.
TEST_F(AuthManagerTest, AnUpdateWithAnEmptyPasswordKeepsThePassword) {
    backend->SignInAs(kAnn);
    Start();
    const auto before = RequestKinds().size();
    AuthManager::UpdateUserInfo("ann@example.test", "Anna", "",
                                [&] { events.push_back("callback"); });
    scene.RunFrames(2);
    EXPECT_EQ(events, Lines{"callback"});
    auto requests = RequestKinds();
    requests.erase(requests.begin(), requests.begin() + static_cast<long>(before));
    // The address equals the account's and the password is empty, so the name is the only change
    // left to send.
    EXPECT_EQ(requests, Lines{"UpdateProfile"});
    // Ann's account was added first, by the fixture, so it is at the front.
    EXPECT_EQ(backend->Accounts().front().secret, kAnnPassword);
}

// A missing user is logged as an error, but the callback still comes, so a caller waiting for the
// update to end is not left hanging.
TEST_F(AuthManagerTest, AnUpdateWithNobodySignedInStillCallsBack) {
    Start();
    AuthManager::UpdateUserInfo("a@b.test", "A", "secret-123",
                                [&] { events.push_back("callback"); });
    scene.RunFrames(1);
    EXPECT_EQ(events, Lines{"callback"});
    EXPECT_EQ(RequestKinds(), Lines{});
    EXPECT_EQ(LevelledLines(scene.Log()), Lines{"error: UpdateUserInfo: nobody is signed in"});
}

}  // namespace
}  // namespace quillora
