/*
 * Takes one account through its whole life, from registration to deletion, using the app's
 * AuthManager against a running service. Each step starts a request and runs frames until its
 * callback or the manager's state shows the result, because the two need not change in the same
 * frame. A second client built on the same device folder stands for the app's next run. At the end
 * the service is stopped and its database is opened directly to look for the user's node.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>

#include "platform/backend/auth.h"
#include "platform/backend/database.h"
#include "platform/backend/database_reference.h"
#include "platform/engine/scene_manager.h"
#include "platform/engine/settings.h"
#include "quillora/accounts/auth_manager.h"
#include "quillora/albums/album_manager.h"
#include "quillora/core/firebase_initialize.h"
#include "server/logger.h"
#include "server/tree_store.h"
#include "tests/integration/live_backend.h"

namespace quillora {
namespace {

using Outcome = std::pair<bool, AuthError>;

class AccountsTest : public testing_support::LiveBackend {
  protected:
    // The scene is only registered here. The test loads it after Use has installed a device, so
    // its components start with that device's services in place.
    AccountsTest() {
        engine::SceneManager::RegisterScene("Main", [](engine::Scene& built) {
            built.CreateObject("Backend")->AddComponent<FirebaseInitialize>();
            built.CreateObject("Auth")->AddComponent<AuthManager>();
            built.CreateObject("Albums")->AddComponent<AlbumManager>();
        });
    }

    // Runs a sign-in or registration to its callback.
    template <typename Start>
    Outcome Answered(Start start) {
        // Shared with the callback, which may still fire after the wait has given up and this
        // function has returned.
        auto outcome = std::make_shared<std::optional<Outcome>>();
        start([outcome](bool success, AuthError error) { *outcome = Outcome{success, error}; });
        EXPECT_TRUE(RunUntil([&] { return outcome->has_value(); }));
        // If no answer came, the fallback is an outcome the test expects nowhere, so the
        // comparison fails without an exception from an empty optional.
        return outcome->value_or(Outcome{false, AuthError::Unimplemented});
    }

    void SignOut() {
        AuthManager::SignOut();
        // Waits for the manager to notice the sign-out, so that the next sign-in does not start
        // from the old state.
        EXPECT_TRUE(RunUntil([] { return !AuthManager::IsRecentLogin(); }));
    }
};

TEST_F(AccountsTest, AnAccountSignsUpSignsInChangesItsDetailsAndIsDeletedWithItsUserNode) {
    auto phone = NewDevice();
    Use(phone);
    engine::SceneManager::LoadScene("Main");
    ASSERT_TRUE(RunUntil([] { return FirebaseInitialize::IsFirebaseReady(); }));

    EXPECT_EQ(Answered([](auto done) {
                  AuthManager::RegistNewUser("Ann", "ann@example.test", kPassword, done);
              }),
              Outcome(true, AuthError::None));
    ASSERT_TRUE(RunUntil([] { return AuthManager::UserName() == "Ann"; }));
    const std::string userId = AuthManager::UserId();
    ASSERT_NE(userId, "");
    EXPECT_EQ(AuthManager::UserEmail(), "ann@example.test");
    // The state report made the user's node.
    ASSERT_TRUE(RunUntil([&] { return ReadNode("users/" + userId).Exists(); }));
    // Compares the whole node, so any additional child would fail too.
    EXPECT_EQ(ReadNode("users/" + userId).GetRawJsonValue(), R"({"linked_albums":""})");

    SignOut();
    EXPECT_EQ(Answered([](auto done) {
                  AuthManager::SignInUser("ann@example.test", "not-the-password", done);
              }),
              Outcome(false, AuthError::WrongPassword));
    EXPECT_EQ(
        Answered([](auto done) { AuthManager::SignInUser("ann@example.test", kPassword, done); }),
        Outcome(true, AuthError::None));
    ASSERT_TRUE(RunUntil([&] { return AuthManager::UserId() == userId; }));

    // The next run on this phone is still signed in; its first read renews the ID token.
    auto nextRun = std::make_shared<backend::RestServices>(
        backend::Endpoints::FromSettings(engine::Settings::Current()), phone.folder->Path());
    // This client is not installed as the current services, so it is questioned directly and not
    // through AuthManager.
    ASSERT_NE(nextRun->GetAuth()->CurrentUser(), nullptr);
    EXPECT_EQ(nextRun->GetAuth()->CurrentUser()->UserId(), userId);
    auto read = nextRun->GetDatabase()->RootReference().Child("users/" + userId).GetValueAsync();
    ASSERT_TRUE(Finish(read));
    EXPECT_TRUE(read.IsCompletedSuccessfully() && read.Result().Exists());
    // Dropped before the account changes, so that two clients do not go on sharing one folder.
    nextRun.reset();

    bool updated = false;
    AuthManager::UpdateUserInfo("ann.b@example.test", "Ann B", "", [&] { updated = true; });
    ASSERT_TRUE(RunUntil([&] { return updated; }));
    EXPECT_EQ(AuthManager::UserEmail(), "ann.b@example.test");
    EXPECT_EQ(AuthManager::UserName(), "Ann B");

    // The service keeps the new details: the next sign-in reports them.
    SignOut();
    // UserNotFound, not WrongPassword, shows that the account moved to the new address and left
    // nothing under the old one.
    EXPECT_EQ(
        Answered([](auto done) { AuthManager::SignInUser("ann@example.test", kPassword, done); }),
        Outcome(false, AuthError::UserNotFound));
    EXPECT_EQ(
        Answered([](auto done) { AuthManager::SignInUser("ann.b@example.test", kPassword, done); }),
        Outcome(true, AuthError::None));
    ASSERT_TRUE(RunUntil([&] { return AuthManager::UserId() == userId; }));
    EXPECT_EQ(AuthManager::UserName(), "Ann B");

    // Empty until the callback runs, which tells "not answered yet" from "answered with a
    // failure".
    std::optional<bool> deleted;
    AuthManager::DeleteAccount([&](bool success) { deleted = success; });
    ASSERT_TRUE(RunUntil([&] { return deleted.has_value(); }));
    EXPECT_TRUE(*deleted);
    EXPECT_EQ(AuthManager::UserId(), "");
    EXPECT_EQ(
        Answered([](auto done) { AuthManager::SignInUser("ann.b@example.test", kPassword, done); }),
        Outcome(false, AuthError::UserNotFound));

    // Signed out, the app may no longer read the node; the service's own store shows it gone.
    service.Stop();
    const server::Logger quiet([](server::LogLevel, std::string_view) {});
    server::TreeStore tree;
    std::string error;
    ASSERT_TRUE(tree.Open(serviceFolder.Path() / "service" / "service.sqlite", quiet, &error))
        << error;
    auto stored = tree.Read({"users", userId});
    // Two separate checks: an empty result would mean the read failed, while a null value means
    // that the node is absent.
    ASSERT_TRUE(stored);
    EXPECT_TRUE(stored->is_null());
}

}  // namespace
}  // namespace quillora
