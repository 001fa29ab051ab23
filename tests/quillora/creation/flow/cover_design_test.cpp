/*
 * Walks the cover design screen through picking a photo, typing a title, choosing a colour and
 * leaving for the preview. The constructor builds the screen's parts by hand, together with a
 * photo picker that allows one choice, and shows the view, which puts a new album into the
 * manager's temporary slot. The tests then call the click methods directly and read the results
 * from that album, from the cover file on disk and from the widgets. Hiding and showing the view
 * again stands for starting the next book.
 */
#include "quillora/creation/cover_design_view.h"

#include <gtest/gtest.h>

#include "platform/device/desktop_android.h"
#include "platform/engine/application.h"
#include "platform/engine/input/on_screen_keyboard.h"
#include "platform/engine/ui/canvas.h"
#include "platform/engine/web_worker.h"
#include "quillora/albums/album_manager.h"
#include "quillora/creation/gallery/gallery_plugin.h"
#include "quillora/creation/select_photo_view.h"
#include "quillora/creation/ui_gallery_thumbnails.h"
#include "tests/quillora/creation/support/gallery_fixture.h"
#include "tests/quillora/creation/support/picture_check.h"
#include "tests/support/patience.h"

namespace quillora {
namespace {

namespace fs = std::filesystem;

// The cover design over an Android gallery of two photos, with the
// single-pick panel it asks for a photo.
class CoverDesignTest : public ::testing::Test, public testing::GalleryFixture {
  protected:
    CoverDesignTest() {
        // The platform and the device come first, so that the photos added below are found when
        // the gallery is listed.
        engine::Application::SetPlatform(engine::RuntimePlatform::Android);
        device::InstallDesktopAndroid();
        Add("Camera/IMG_0003.jpg", "Camera/a.jpg");
        Add("Camera/IMG_0002.jpg", "Camera/b.jpg");
        photos = GalleryPlugin::LoadAlbums().at(0).assets;
        albums = scene.CreateObject("Managers")->AddComponent<AlbumManager>();

        auto* root = scene.CreateObject("Canvas");
        engine::RectTransform::Ensure(root);
        root->AddComponent<engine::Canvas>();
        auto* pickObject = root->CreateChild("SelectPhoto");
        engine::RectTransform::Ensure(pickObject);
        pickObject->AddComponent<engine::Canvas>();
        pickObject->AddComponent<UIView>();
        thumbnails = pickObject->AddComponent<UIGalleryThumbnails>();
        thumbnails->SetMultipleSelection(false);
        pickObject->AddComponent<SelectPhotoView>()->SetThumbnails(thumbnails);

        auto* coverObject = root->CreateChild("Cover");
        auto part = [&](const char* name) {
            auto* object = coverObject->CreateChild(name);
            engine::RectTransform::Ensure(object);
            return object;
        };
        auto* photoArea = part("Photo");
        raw = photoArea->AddComponent<engine::RawImage>();
        auto* selectPhoto = photoArea->AddComponent<engine::Button>();
        hint = photoArea->CreateChild("Hint");
        preview = part("Preview")->AddComponent<engine::Button>();
        preview->SetInteractable(false);
        white = part("White")->AddComponent<engine::Toggle>();
        black = part("Black")->AddComponent<engine::Toggle>();
        // White is switched on before the view receives its parts, so the design starts out white.
        white->SetIsOn(true);
        title = part("TitleEditable")->AddComponent<engine::Text>();
        title->SetText("Your Title Here");
        back = part("Back")->AddComponent<engine::Image>();
        cover = coverObject->AddComponent<CoverDesignView>();
        cover->SetParts({selectPhoto, preview, white, black,
                         part("Title")->AddComponent<engine::Text>(), title, back,
                         part("Cross")->AddComponent<engine::Image>()});
        // The components get one frame to start before the view is shown, as OnShowView already
        // works with them.
        Frames(1);
        cover->OnShowView();
    }

    // Waits for the background work before each frame, so its results are ready for that frame and
    // a number of frames means the same on a slow machine.
    void Frames(int count) {
        for (int i = 0; i < count; ++i) {
            engine::WebWorker::Instance().WaitUntilIdle(testing_support::Patience);
            Frame();
        }
    }
    // Opens the picker as the button would, then raises its selection event by hand instead of
    // tapping a thumbnail. The 60 frames leave time for the cover to be written, loaded and shown.
    void Pick(const AssetRef& photo) {
        cover->ClickSelectPhoto();
        Frames(1);
        thumbnails->onPhotoSelected().Invoke(photo);
        Frames(60);
    }

    std::vector<AssetRef> photos;
    AlbumManager* albums = nullptr;
    UIGalleryThumbnails* thumbnails = nullptr;
    CoverDesignView* cover = nullptr;
    engine::RawImage* raw = nullptr;
    engine::Object* hint = nullptr;
    engine::Button* preview = nullptr;
    engine::Toggle* white = nullptr;
    engine::Toggle* black = nullptr;
    engine::Text* title = nullptr;
    engine::Image* back = nullptr;
};

TEST_F(CoverDesignTest, APickedPhotoIsWrittenAsTheNewAlbumsCoverAndShown) {
    const auto album = cover->AlbumTemp();
    ASSERT_TRUE(album);
    // Showing the view made the album, and the manager must hold the very same object, since later
    // steps find the book through the temporary slot.
    EXPECT_EQ(albums->AlbumTemp(), album);
    EXPECT_FALSE(preview->Interactable());
    Pick(photos[0]);
    EXPECT_TRUE(cover->IsCoverSelected());
    EXPECT_TRUE(preview->Interactable());
    EXPECT_FALSE(hint->ActiveSelf());
    // Read back from the disk, so this checks the written file and not the texture on screen. The
    // pixels are kept to compare with the second photo's.
    const auto first = testing::ReadPicture(album->CoverImagePath());
    EXPECT_EQ(first.width, 1000);
    EXPECT_EQ(first.height, 800);
    // The handle is copied so that the old texture can still be asked about after the view has
    // replaced it.
    const auto firstTexture = raw->Texture();
    ASSERT_TRUE(firstTexture);

    Pick(photos[1]);  // a second photo rewrites the file and replaces the picture
    EXPECT_TRUE(preview->Interactable());
    // Replacing the picture must also free the old texture, or each further pick would leave one
    // behind in memory.
    EXPECT_TRUE(firstTexture.IsDestroyed());
    EXPECT_TRUE(raw->Texture());
    EXPECT_NE(testing::ReadPicture(album->CoverImagePath()).pixels, first.pixels);

    cover->OnHideView();
    // Hiding takes the design back to its empty look: the hint returns, the picture goes and the
    // label shows its first text again.
    EXPECT_TRUE(hint->ActiveSelf());
    EXPECT_FALSE(raw->Texture());
    EXPECT_EQ(title->GetText(), "Your Title Here");
}

TEST_F(CoverDesignTest, TheTitleIsWhatWasTypedAndDoneOrNothingWhenTheKeyboardNeverOpened) {
    cover->ClickPreview();
    EXPECT_EQ(cover->AlbumTemp()->CoverTitle(), "");  // the label's text is not a title
    EXPECT_FALSE(cover->AlbumTemp()->CreationDate().empty());

    cover->ClickChangeTitle();
    auto* keyboard = engine::TouchScreenKeyboard::Current();
    ASSERT_NE(keyboard, nullptr);
    EXPECT_EQ(keyboard->Placeholder(), "Your Title");
    // Typing 70 characters leaves 60, which is the longest title the keyboard accepts here.
    keyboard->Type(std::string(70, 'a'));
    EXPECT_EQ(keyboard->Text().size(), 60u);
    keyboard->SetText("Trip");
    keyboard->Submit();
    // The view picks up the submitted text while frames run, so the label is read only after them.
    Frames(2);
    EXPECT_EQ(title->GetText(), "Trip");

    cover->ClickChangeTitle();
    engine::TouchScreenKeyboard::Current()->Type("Other");
    // Cancelling drops "Other", so the title stays at the "Trip" submitted before, as the preview
    // shows below.
    engine::TouchScreenKeyboard::Current()->Cancel();
    Frames(2);
    // No toggle group exists in this scene, so both toggles are set by hand, black on before white
    // off.
    black->SetIsOn(true);
    white->SetIsOn(false);
    cover->ClickPreview();
    EXPECT_EQ(cover->AlbumTemp()->CoverTitle(), "Trip");
    EXPECT_EQ(cover->AlbumTemp()->CoverColor(), CoverColor::Black);
}

TEST_F(CoverDesignTest, TheNextBooksDesignStartsWithoutCoverOrTitle) {
    Pick(photos[0]);
    cover->ClickChangeTitle();
    engine::TouchScreenKeyboard::Current()->SetText("Trip");
    engine::TouchScreenKeyboard::Current()->Submit();
    Frames(2);
    // The first design has both a cover and a title by now; hiding and showing must carry neither
    // into the next one.
    cover->OnHideView();

    cover->OnShowView();
    EXPECT_FALSE(cover->IsCoverSelected());
    EXPECT_FALSE(preview->Interactable());
    // Opened and cancelled: the label still holds the placeholder, which is no title.
    cover->ClickChangeTitle();
    engine::TouchScreenKeyboard::Current()->Cancel();
    Frames(2);
    cover->ClickPreview();
    // Had the earlier title survived the reset it would be "Trip" here, and had the label been
    // taken as a title it would be the placeholder.
    EXPECT_EQ(cover->AlbumTemp()->CoverTitle(), "");
}

TEST_F(CoverDesignTest, BlackTintsTheEmptyPhotoAreaWhiteAndLeavesAPhotoAlone) {
    black->SetIsOn(true);
    white->SetIsOn(false);  // as their group would
    // The colours are compared exactly below, so a tint that takes several frames must have
    // settled by now.
    Frames(30);
    EXPECT_EQ(back->GetColor(), (engine::Color{0.13f, 0.13f, 0.13f, 1.0f}));
    // With no photo the area is only a faint white, at alpha 0.1, so that it stays visible on the
    // dark back.
    EXPECT_EQ(raw->GetColor(), (engine::Color{1.0f, 1.0f, 1.0f, 0.1f}));
    EXPECT_EQ(title->GetColor(), engine::Color::White());
    Pick(photos[0]);
    // Black is not switched off here, so white's own change has to bring the colours back.
    white->SetIsOn(true);
    Frames(30);
    // Full white leaves a photo's pixels as they are, while the 0.1 alpha of the empty area would
    // make it nearly invisible.
    EXPECT_EQ(raw->GetColor(), engine::Color::White());
    EXPECT_EQ(back->GetColor(), engine::Color::White());
}

}  // namespace
}  // namespace quillora
