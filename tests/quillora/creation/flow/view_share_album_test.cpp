/*
 * Presses the share button of the album panel and reads the result from the static list of
 * device::ShareSheet and from the scripted backend's tree. A press by a signed-in user shares the
 * temporary album's link, while a press by a signed-out one opens the create-account panel and
 * waits for AuthStateChanged. The fixture begins signed out with album-1 in the temporary slot,
 * and SignIn() plays the sign-in that releases the waiting presses.
 */
#include "quillora/creation/view_share_album.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/device/share_sheet.h"
#include "quillora/accounts/auth_manager.h"
#include "quillora/accounts/view_account_manager.h"
#include "quillora/albums/album_manager.h"
#include "tests/quillora/support/panels.h"
#include "tests/support/backend/scripted_services.h"
#include "tests/support/temp_data_path.h"
#include "tests/support/test_scene.h"

namespace quillora {
namespace {

// The share panel shown over a temporary album with its link, an account
// manager with its create-account panel, and nobody signed in.
class ViewShareAlbumTest : public ::testing::Test {
  protected:
    ViewShareAlbumTest() {
        backend->AnswerAutomatically(true);
        // The list is static and outlives a test, so entries left by an earlier one would spoil
        // the exact counts checked below.
        device::ShareSheet::Clear();
        albums = scene.CreateObject("Managers")->AddComponent<AlbumManager>();
        auth = scene.CreateObject("Auth")->AddComponent<AuthManager>();
        createAccount = testing_support::MakePanel(scene.Scene(), "CreateAccount");
        createAccount->HideViewInstantly();
        auto* accounts = scene.CreateObject("Accounts")->AddComponent<ViewAccountManager>();
        accounts->SetCreateAccount(createAccount);
        album = std::make_shared<AlbumData>();
        album->AddUser("album-1", AlbumData::UserType::Creator);
        album->deeplink = "http://127.0.0.1/l/Abc123";
        albums->MoveAlbumToTempWithoutDeleting(album);
        panel = testing_support::MakePanel(scene.Scene(), "Share");
        panel->ShowViewInstantly();
        share = panel->GetObject()->AddComponent<ViewShareAlbum>();
        scene.RunFrames(1);
    }
    // The signed-in user is static too; without this the next test would start signed in.
    ~ViewShareAlbumTest() override { AuthManager::SetSignedOut(); }

    void SignIn() {
        // The backend session and the static user are set before the event is raised, so a
        // listener that asks for the user already finds u1. The frames afterwards let the work it
        // started go on.
        backend->SignInAs({"u1", "Ann", "ann@example.test", "password"});
        AuthManager::SetSignedIn("u1", "Ann", "ann@example.test");
        auth->AuthStateChanged.Invoke();
        scene.RunFrames(2);
    }

    // Declared first and so destroyed last. The raw pointers below refer to components created in
    // this scene and are not deleted by the fixture.
    testing_support::TestScene scene;
    testing_support::TempDataPath data;
    testing_support::ScriptedBackend backend;
    AlbumManager* albums = nullptr;
    AuthManager* auth = nullptr;
    UIView* createAccount = nullptr;
    UIView* panel = nullptr;
    ViewShareAlbum* share = nullptr;
    std::shared_ptr<AlbumData> album;
};

TEST_F(ViewShareAlbumTest, SignedInSharesTheInvitationAndLinksTheAlbumToTheUser) {
    SignIn();
    share->OnButtonShare();
    scene.RunFrames(2);
    ASSERT_EQ(device::ShareSheet::Shared().size(), 1u);
    EXPECT_EQ(device::ShareSheet::Shared()[0].text,
              std::string(ViewShareAlbum::_shareText) + "\nhttp://127.0.0.1/l/Abc123");
    EXPECT_EQ(device::ShareSheet::Shared()[0].title, "QuilloraAR");
    EXPECT_NE(backend->TreeJson("users/u1").find("album-1"), std::string::npos);
    EXPECT_FALSE(createAccount->IsViewActive());
}

TEST_F(ViewShareAlbumTest, EachSignedOutPressSharesOnceMoreAfterASignInWhileShown) {
    share->OnButtonShare();
    share->OnButtonShare();
    EXPECT_TRUE(createAccount->IsViewActive());
    EXPECT_TRUE(device::ShareSheet::Shared().empty());
    SignIn();
    // Both waiting presses are honoured: two presses, two shares, not one merged share.
    EXPECT_EQ(device::ShareSheet::Shared().size(), 2u);

    // Hidden, the panel shares nothing on a later change.
    panel->HideViewInstantly();
    auth->AuthStateChanged.Invoke();
    EXPECT_EQ(device::ShareSheet::Shared().size(), 2u);
}

TEST_F(ViewShareAlbumTest, AReceivedBookIsSharedAfterTheSignInThatMovedItToTheList) {
    auto received = std::make_shared<AlbumData>();
    received->AddUser("received-1", AlbumData::UserType::Viewer);
    received->deeplink = "http://127.0.0.1/l/Rcv456";
    albums->MoveAlbumToTempWithoutDeleting(received);
    // The start-up flow listens from the scene's start, before any press.
    auth->AuthStateChanged.AddListener([this] { albums->UploadAlbumDeeplinkToUser(); });
    share->OnButtonShare();
    SignIn();
    // The upload has emptied the temporary slot by now, yet the text below still carries Rcv456,
    // so a waiting share cannot count on AlbumTemp() still being filled.
    EXPECT_EQ(albums->AlbumTemp(), nullptr);
    ASSERT_EQ(device::ShareSheet::Shared().size(), 1u);
    EXPECT_EQ(device::ShareSheet::Shared()[0].text,
              std::string(ViewShareAlbum::_shareText) + "\nhttp://127.0.0.1/l/Rcv456");
}

TEST_F(ViewShareAlbumTest, WithoutATemporaryAlbumNothingIsSharedOrLinked) {
    // Empties the slot the constructor filled, before the sign-in, so neither the event nor the
    // press finds an album.
    albums->MoveAlbumToTemp(nullptr);
    SignIn();
    share->OnButtonShare();
    scene.RunFrames(2);
    EXPECT_TRUE(device::ShareSheet::Shared().empty());
    EXPECT_EQ(backend->TreeJson("users/u1").find("album-1"), std::string::npos);
}

TEST_F(ViewShareAlbumTest, APanelGoneBeforeTheSignInIsSkipped) {
    share->OnButtonShare();
    // Destruction is given a frame to take effect before the event is raised. From here on `panel`
    // and `share` dangle and must not be used.
    engine::Destroy(panel->GetObject());
    scene.RunFrames(1);
    SignIn();
    EXPECT_TRUE(device::ShareSheet::Shared().empty());
}

}  // namespace
}  // namespace quillora
