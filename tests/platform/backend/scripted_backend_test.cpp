// The scripted backend is what the system's own tests stand on: these check
// that it answers the way the client's roles promise.
#include "tests/support/backend/scripted_services.h"

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/backend/app.h"
#include "platform/backend/auth.h"
#include "platform/backend/auth_error.h"
#include "platform/backend/database.h"
#include "platform/backend/database_reference.h"
#include "platform/backend/dynamic_links.h"
#include "platform/backend/messaging.h"
#include "platform/backend/service_exception.h"
#include "platform/backend/storage.h"
#include "platform/backend/storage_reference.h"
#include "platform/backend/when_all.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_scene.h"

namespace testing_support {
namespace {

// Looks only at the first inner exception of an AggregateException and returns that
// ServiceException's code. Everything else comes out as -1: a null pointer, since dynamic_cast of
// null gives null, another exception type, an empty inner list, or a first inner exception that is
// no ServiceException. A test comparing with a real code therefore fails on the number instead of
// crashing.
int ErrorCode(const backend::Exception* error) {
    const auto* aggregate = dynamic_cast<const backend::AggregateException*>(error);
    if (!aggregate || aggregate->InnerExceptions().empty()) return -1;
    const auto* service =
        dynamic_cast<const backend::ServiceException*>(aggregate->InnerExceptions()[0].get());
    return service ? service->ErrorCode() : -1;
}

// Reads the exception the task holds at this moment and waits for nothing, so a request must
// already have been answered or the comparison fails.
template <typename T>
int ErrorCode(const backend::Task<T>& task) {
    return ErrorCode(task.Exception().get());
}

class ScriptedBackendTest : public ::testing::Test {
  protected:
    // Members are built in this order and destroyed in reverse, so the scene exists before the
    // scripted backend and outlives it.
    TestScene scene;
    ScriptedBackend scripted;
};

// A report carries no user. The handler asks CurrentUser when the report is delivered, so it shows
// the state at delivery and not at the moment of the change.
TEST_F(ScriptedBackendTest, StateChangedReportsOnceAfterSubscribingThenOnEveryChange) {
    auto auth = backend::Auth::DefaultInstance();
    scripted->AddAccount({"", "Ann", "ann@example.test", ""}, "secret1");
    std::vector<std::string> reports;
    auto connection = auth->SubscribeStateChanged([&] {
        auto user = auth->CurrentUser();
        reports.push_back(user ? user->DisplayName() : "signed out");
    });
    EXPECT_TRUE(reports.empty()) << "the first report comes from the main-thread queue";
    scene.RunFrames(1);
    // Switched on before the sign-in so that the request is answered during the call. Without it
    // signIn.Result() below would be read from a task that is still open.
    scripted->AnswerAutomatically(true);
    auto signIn = auth->SignInWithEmailAndPasswordAsync("ann@example.test", "secret1");
    std::vector<std::string> order;
    signIn.ContinueWithOnMainThread(
        [&](const auto& t) { order.push_back("continuation sees " + t.Result()->UserId()); });
    // The sign-in's own report is still queued when the name changes, so on the next frame it
    // reads "Ann B" instead of "Ann". A report for the update itself would add a fourth entry to
    // the expected list of three.
    signIn.Result()->UpdateUserProfileAsync({"Ann B"});  // no report
    scene.RunFrames(1);
    auth->SignOut();
    scene.RunFrames(1);
    EXPECT_EQ(reports, (std::vector<std::string>{"signed out", "Ann B", "signed out"}));
    EXPECT_EQ(order, std::vector<std::string>{"continuation sees user1"});

    // A listener that disconnected before its first report gets none.
    bool late = false;
    // The first report would be delivered by the next frame, so disconnecting before RunFrames has
    // to stop one that is already on its way.
    auth->SubscribeStateChanged([&] { late = true; }).Disconnect();
    scene.RunFrames(1);
    EXPECT_FALSE(late);
}

TEST_F(ScriptedBackendTest, AuthModelAnswersWithTheServicesErrorCodes) {
    scripted->AddAccount({"", "", "ann@example.test", ""}, "secret1");
    scripted->AnswerAutomatically(true);
    auto auth = backend::Auth::DefaultInstance();
    // The rows share one backend and run in order. Bob's two refused passwords must leave no
    // account behind, or the last row would end in EmailAlreadyInUse. The pair "12345" and
    // "123456" marks the boundary: five characters are too weak and six are accepted. The last row
    // also leaves Bob signed in for the check after the loop.
    const struct {
        const char* email;
        const char* password;
        bool create;
        backend::AuthError error;
    } cases[] = {
        {"ann@example.test", "other1", true, backend::AuthError::EmailAlreadyInUse},
        {"bob@example.test", "12345", true, backend::AuthError::WeakPassword},
        {"bob@example.test", "", true, backend::AuthError::MissingPassword},
        {"ann@example.test", "wrong!", false, backend::AuthError::WrongPassword},
        {"nobody@example.test", "secret1", false, backend::AuthError::UserNotFound},
        {"ann@example.test", "secret1", false, backend::AuthError::None},
        {"bob@example.test", "123456", true, backend::AuthError::None},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.email) + " / " + c.password);
        // Automatic answers are on, so the task has ended by the time the call returns, and its
        // result or error can be read without running a frame.
        auto task = c.create ? auth->CreateUserWithEmailAndPasswordAsync(c.email, c.password)
                             : auth->SignInWithEmailAndPasswordAsync(c.email, c.password);
        if (c.error == backend::AuthError::None) {
            ASSERT_TRUE(task.IsCompletedSuccessfully());
            EXPECT_EQ(task.Result()->Email(), c.email);
            EXPECT_EQ(task.Result()->ProviderId(), backend::EmailAuthProvider::ProviderId);
            scene.RunFrames(1);  // the main thread sees the new account with its report
            EXPECT_EQ(auth->CurrentUser(), task.Result());
        } else {
            EXPECT_EQ(ErrorCode(task), static_cast<int>(c.error));
        }
    }
    // Requests of an account that is no longer the signed-in one fail.
    auto bob = auth->CurrentUser();
    auth->SignOut();
    // The refusal is read without running a frame after SignOut, so the request must check the
    // signed-in account at once and not wait for the queued report.
    EXPECT_EQ(ErrorCode(bob->DeleteAsync()), static_cast<int>(backend::AuthError::NoSignedInUser));
}

// The two sign-ins with one credential must lead to one account: the first makes it and the second
// finds it by the same token.
TEST_F(ScriptedBackendTest, FacebookCredentialMakesItsAccountOnFirstSignInAndDeletionSignsOut) {
    scripted->AnswerAutomatically(true);
    auto auth = backend::Auth::DefaultInstance();
    auto credential = backend::FacebookAuthProvider::GetCredential("fb-token");
    auto first = auth->SignInWithCredentialAsync(credential).Result();
    auto again = auth->SignInWithCredentialAsync(credential).Result();
    EXPECT_EQ(first->UserId(), again->UserId());
    EXPECT_EQ(again->ProviderId(), "facebook.com");
    // The request log keeps the token as the body, and this list is filtered by kind, so index 0
    // is the first of the two credential sign-ins.
    EXPECT_EQ(scripted->Requests(RequestKind::SignInWithCredential).at(0).body, "fb-token");
    scene.RunFrames(1);
    EXPECT_EQ(auth->CurrentUser(), again);

    EXPECT_TRUE(again->DeleteAsync().IsCompletedSuccessfully());
    scene.RunFrames(1);
    EXPECT_EQ(auth->CurrentUser(), nullptr);
    // Deletion has to do two things: end the session, seen as a null CurrentUser, and take the
    // account out of the backend's list.
    EXPECT_TRUE(scripted->Accounts().empty());
}

// Requests are numbered from 0 in the order they are issued, and the answering calls take that
// number. Automatic answers stay off here, so each request remains open until the test ends it.
TEST_F(ScriptedBackendTest, RequestsWaitUntilAnsweredInAnyOrder) {
    scripted->SignInAs({"u1", "Ann", "ann@example.test", "password"});
    scripted->SetTreeJson("users/u1", R"({"linked_albums":{"a1":"creator"}})");
    auto root = backend::Database::DefaultInstance()->RootReference();
    auto first = root.Child("users/u1").GetValueAsync();
    auto second = root.Child("albums/a1").GetValueAsync();
    auto third = root.Child("albums/a2").GetValueAsync();
    auto all = backend::WhenAll(std::vector{first, second, third});
    // Signing in and filling the tree above take no request numbers, so the first read is number
    // 0.
    EXPECT_EQ(scripted->Pending(), (std::vector<std::size_t>{0, 1, 2}));

    // Answers come in the order 2, 0, 1. Request 2 gets its value from the text given here, as the
    // tree holds nothing at albums/a2, while Complete(0) answers from the tree set above.
    scripted->CompleteWith(2, R"({"deeplink":"d"})");
    scripted->Complete(0);
    // Two of the three members have ended, but request 1 is still open, so the group must be open
    // too.
    EXPECT_FALSE(all.IsCompleted());
    scripted->Fail(1, 401, "Permission denied");
    EXPECT_EQ(first.Result().Child("linked_albums/a1").ValueText(), "creator");
    EXPECT_EQ(third.Result().Child("deeplink").ValueText(), "d");
    // Only request 1 failed, so it is the group's first inner exception and the one whose code
    // ErrorCode returns.
    EXPECT_EQ(ErrorCode(all), 401);
    EXPECT_TRUE(scripted->Pending().empty());

    auto cancelled = root.Child("x").RemoveValueAsync();
    // The removal is the fourth request of this test and so has number 3; answered requests keep
    // their place in the log.
    scripted->Cancel(3);
    EXPECT_TRUE(cancelled.IsCanceled());
    EXPECT_EQ(scripted->Requests()[3].kind, RequestKind::DatabaseRemove);
    EXPECT_EQ(scripted->Requests()[3].path, "x");
}

TEST_F(ScriptedBackendTest, RulesAnswerChosenRequestsAndTheTreeStoresWrites) {
    scripted->SignInAs({"u1", "Ann", "ann@example.test", "password"});
    scripted->AnswerAutomatically(true);
    // The rule sees a request before the automatic answer does, and nullopt passes it on to that
    // answer. rfind with position 0 matches only at the start, so "albums/held" and anything
    // beginning with it is held, but "x/albums/held" would not be.
    scripted->SetRule([](const ScriptedRequest& r) -> std::optional<Answer> {
        if (r.path.rfind("albums/held", 0) == 0) return Answer::Hold();
        if (r.path.rfind("users/other", 0) == 0) return Answer::Fail(401, "Permission denied");
        return std::nullopt;
    });
    auto root = backend::Database::DefaultInstance()->RootReference();
    root.Child("users/u1/linked_albums").SetValueAsync("");
    root.Child("albums/a1").SetRawJsonValueAsync(R"({"cover": {"title":"T"},"deeplink":"D"})");
    // The tree is compared as compact text: the space written after "cover": is gone, and albums
    // stands before users although users was written first.
    EXPECT_EQ(
        scripted->TreeJson(),
        R"({"albums":{"a1":{"cover":{"title":"T"},"deeplink":"D"}},"users":{"u1":{"linked_albums":""}}})");

    // Text that does not parse is refused with 400. The same path already holds a1, which the
    // removals below still expect to find with just its two children.
    EXPECT_EQ(ErrorCode(root.Child("albums/a1").SetRawJsonValueAsync("{not json")), 400);
    EXPECT_EQ(ErrorCode(root.Child("users/other").GetValueAsync()), 401);
    // A held request stays open even though automatic answers are on.
    EXPECT_FALSE(root.Child("albums/held").GetValueAsync().IsCompleted());

    // Removing the last child removes the emptied parents.
    root.Child("albums/a1/cover/title").RemoveValueAsync();
    // Removing title emptied cover, and removing deeplink now empties a1 and then albums, so the
    // whole branch reads as null and a1 no longer exists.
    root.Child("albums/a1/deeplink").RemoveValueAsync();
    EXPECT_EQ(scripted->TreeJson("albums"), "null");
    EXPECT_FALSE(root.Child("albums/a1").GetValueAsync().Result().Exists());
}

TEST_F(ScriptedBackendTest, StorageUploadsLocalFilesAndAnswersDownloadAddresses) {
    scripted->SignInAs({"u1", "Ann", "ann@example.test", "password"});
    TempDir dir;
    // The stream is a temporary, closed at the end of this statement, so the bytes are on disk
    // before the upload reads them.
    std::ofstream(dir.Path() / "0.jpg", std::ios::binary) << "jpeg bytes";
    scripted->AnswerAutomatically(true);
    auto cover = backend::Storage::DefaultInstance()->RootReference().Child("albums/a1/0.jpg");
    auto upload = cover.PutFileAsync("file://" + (dir.Path() / "0.jpg").string());
    ASSERT_TRUE(upload.IsCompletedSuccessfully());
    EXPECT_EQ(upload.Result().path, "albums/a1/0.jpg");
    EXPECT_EQ(scripted->StoredObjects().at("albums/a1/0.jpg").bytes, "jpeg bytes");
    // The object path becomes one segment of the address, so its slashes are written as %2F:
    // albums/a1/0.jpg turns into albums%2Fa1%2F0.jpg.
    EXPECT_EQ(cover.GetDownloadUrlAsync().Result(),
              "https://storage.test/v0/b/quillora/o/albums%2Fa1%2F0.jpg?alt=media&token=token-1");

    // A missing local file makes the upload fail without touching the object stored earlier: the
    // first delete below still succeeds, and only the second finds nothing and gets 404.
    EXPECT_FALSE(cover.PutFileAsync("file://" + (dir.Path() / "none.jpg").string())
                     .IsCompletedSuccessfully());
    EXPECT_TRUE(cover.DeleteAsync().IsCompletedSuccessfully());
    EXPECT_EQ(ErrorCode(cover.DeleteAsync()), 404);
    EXPECT_EQ(ErrorCode(cover.GetDownloadUrlAsync()), 404);
}

TEST_F(ScriptedBackendTest, ShortLinkRequestRecordsItsDescriptionAndAnswersWithWarnings) {
    backend::DynamicLinkComponents components;
    components.link = "https://quillora.app/album?albumid=a1";
    components.domainUriPrefix = "https://q.link";
    components.iosParameters = {"app.quillora", "1000000000"};
    components.androidParameters = {"app.quillora"};
    components.socialMetaTagParameters = {"Title", "Description", "https://img"};
    // Automatic answers are off, so the request stays open until CompleteShortLink ends it. That
    // leaves room to check what was recorded before any answer exists.
    auto task = backend::DynamicLinks::DefaultInstance()->GetShortLinkAsync(
        components, {backend::PathLength::Unguessable});
    auto request = scripted->Requests().at(0);
    // The long link is recorded as the request's path, and the remaining components as a flat JSON
    // object in its body.
    EXPECT_EQ(request.path, components.link);
    auto body = nlohmann::json::parse(request.body);
    EXPECT_EQ(body["pathLength"], "UNGUESSABLE");
    EXPECT_EQ(body["socialTitle"], "Title");
    EXPECT_EQ(body["iosAppStoreId"], "1000000000");
    scripted->CompleteShortLink(0, {"https://q.link/abc", "", {"one", "two"}});
    EXPECT_EQ(task.Result().url, "https://q.link/abc");
    EXPECT_EQ(task.Result().warnings, (std::vector<std::string>{"one", "two"}));
}

TEST_F(ScriptedBackendTest, LinksAndMessagesThatCameBeforeAListenerAreDeliveredToIt) {
    scripted->RaiseReceivedLink("https://quillora.app/album?albumid=a1");
    scripted->RaiseMessageReceived({"sender", {{"deeplink_open", "a2"}}, "m1"});
    // A frame passes with nobody subscribed, which would lose the two events if they were only
    // queued for the next frame. They have to be kept until a listener arrives.
    scene.RunFrames(1);
    EXPECT_FALSE(scripted->IsReceivingMessages());

    std::vector<std::string> seen;
    auto links = backend::DynamicLinks::DefaultInstance()->SubscribeDynamicLinkReceived(
        [&](const backend::ReceivedDynamicLink& link) { seen.push_back(link.url); });
    auto messages = backend::Messaging::DefaultInstance()->SubscribeMessageReceived(
        [&](const backend::PushMessage& m) {
            seen.push_back(m.from + " " + m.data.at("deeplink_open"));
        });
    auto tokens = backend::Messaging::DefaultInstance()->SubscribeTokenReceived(
        [&](const std::string& token) { seen.push_back("token " + token); });
    // Subscribing is what turns receiving on: the same question was answered with false before
    // there was a message listener.
    EXPECT_TRUE(scripted->IsReceivingMessages());
    scripted->RaiseTokenReceived("t1");
    EXPECT_TRUE(seen.empty()) << "events arrive through the main-thread queue";
    scene.RunFrames(1);
    // The kept events come first, in the order of their subscriptions, and the token raised
    // afterwards comes last.
    EXPECT_EQ(seen, (std::vector<std::string>{"https://quillora.app/album?albumid=a1", "sender a2",
                                              "token t1"}));
}

TEST_F(ScriptedBackendTest, DependencyRepairAndAnalytics) {
    auto app = backend::App::DefaultInstance();
    scripted->SetDependencyStatus(backend::DependencyStatus::UnavailableUpdateRequired);
    EXPECT_EQ(app->CheckDependencies(), backend::DependencyStatus::UnavailableUpdateRequired);
    auto repair = app->FixDependenciesAsync();
    EXPECT_FALSE(repair.IsCompleted());
    // Completing the repair also changes the status: CheckDependencies reported a required update
    // before and reports Available afterwards.
    scripted->Complete(0);
    EXPECT_EQ(app->CheckDependencies(), backend::DependencyStatus::Available);
    EXPECT_EQ(app->Name(), "[DEFAULT]");
    EXPECT_EQ(app->Options().projectId, "quillora");

    auto analytics = backend::Analytics::DefaultInstance();
    analytics->LogEvent("share", {{"content_type", "video"}, {"item_id", ""}});
    // A name that starts with a digit is dropped with a log line instead of being recorded.
    analytics->LogEvent("9bad", {});
    analytics->SetAnalyticsCollectionEnabled(false);
    analytics->LogEvent("login", {{"method", "password"}});
    // Of the three events only "share" is left: "9bad" had a bad name, and "login" was logged
    // after collection was switched off.
    ASSERT_EQ(scripted->AnalyticsEvents().size(), 1u);
    EXPECT_EQ(scripted->AnalyticsEvents()[0].parameters[0].value, "video");
    EXPECT_TRUE(scene.Log().Contains("Analytics event dropped: bad event name \"9bad\""));
}

}  // namespace
}  // namespace testing_support
