/*
 * Carries a design from the user's choices into the temporary album. A picked photo takes several
 * asynchronous steps: the gallery answers, the cover file is written, and LoadCover reads that
 * file back into the raw image and enables Preview. Title and colour stay in the screen until
 * ClickPreview copies them to the album. Callbacks from the picker and the loaders hold the view
 * weakly and look it up again, as it may be gone when they run. SetParts has to come before Start,
 * which connects just the toggles it finds.
 */
#include "quillora/creation/cover_design_view.h"

#include "platform/engine/input/on_screen_keyboard.h"
#include "platform/engine/object.h"
#include "platform/tween/ui_tweens.h"
#include "quillora/albums/album_manager.h"
#include "quillora/albums/texture_loader.h"
#include "quillora/creation/gallery/gallery_plugin.h"
#include "quillora/creation/select_photo_view.h"

namespace quillora {
namespace {

constexpr float kDesignSeconds = 0.35f;
constexpr engine::Color kDarkGrey{0.13f, 0.13f, 0.13f, 1.0f};
// Faint tints, one tenth opaque, for the photo area while it has no picture: dark on the white
// cover, light on the black one.
constexpr engine::Color kEmptyOnWhite{0.0f, 0.0f, 0.0f, 0.1f};
constexpr engine::Color kEmptyOnBlack{1.0f, 1.0f, 1.0f, 0.1f};
constexpr int kTitleLimit = 60;

}  // namespace

void CoverDesignView::SetParts(const Parts& parts) {
    _buttonSelectCoverPhoto = parts.selectCoverPhoto;
    _buttonPreview = parts.preview;
    _toggleWhiteColor = parts.white;
    _toggleBlackColor = parts.black;
    _textTitle = parts.title;
    _textTitleEditable = parts.titleEditable;
    _coverBack = parts.coverBack;
    _crosImage = parts.cross;
    // The raw image sits on the button's own object; without a button the reference stays empty
    // and the code that uses it skips the picture.
    _rawImage = parts.selectCoverPhoto
                    ? parts.selectCoverPhoto->GetObject()->GetComponent<engine::RawImage>()
                    : nullptr;
}

void CoverDesignView::Start() {
    if (auto* white = _toggleWhiteColor.Lock()) {
        // Switching colours can change both toggles; reacting just to the one that turns on
        // applies the design once, with the new colour.
        _whiteChanged = white->OnValueChanged().Connect([this](bool on) {
            if (on) ApplyDesign(CoverColor::White);
        });
    }
    if (auto* black = _toggleBlackColor.Lock()) {
        _blackChanged = black->OnValueChanged().Connect([this](bool on) {
            if (on) ApplyDesign(CoverColor::Black);
        });
    }
}

void CoverDesignView::OnShowView() {
    if (auto* albums = AlbumManager::Instance()) _albumTemp = albums->MakeAlbumTemp();
}

void CoverDesignView::ClickSelectPhoto() {
    _isCoverSelected = false;
    auto* picker = SelectPhotoView::Instance();
    if (!picker) return;
    picker->GetPhoto([self = engine::WeakRef<CoverDesignView>(this)](const AssetRef& asset) {
        if (auto* view = self.Lock()) view->CoverPicked(asset);
    });
}

void CoverDesignView::CoverPicked(const AssetRef& asset) {
    _coverAsset = asset;
    ShowPhotoAreaChildren(false);
    if (!_albumTemp) return;
    // The cover is loaded only after the job reports back, since the file is its output. If the
    // screen is gone or inactive by then, nothing is loaded.
    GalleryPlugin::MakeAlbumCover(asset, _albumTemp->CoverImagePath(),
                                  [self = engine::WeakRef<CoverDesignView>(this)] {
                                      auto* view = self.Lock();
                                      if (view && view->IsActiveAndEnabled()) {
                                          view->StartCoroutine(view->LoadCover());
                                      }
                                  });
}

engine::Routine CoverDesignView::LoadCover() {
    co_await engine::WaitForSeconds{0.1f};
    if (!_albumTemp) co_return;
    TextureLoader::Instance()->LoadTextureFromLocal(
        _albumTemp->CoverImagePath(),
        [self = engine::WeakRef<CoverDesignView>(this)](engine::Texture2D texture) {
            auto* view = self.Lock();
            auto* raw = view ? view->_rawImage.Lock() : nullptr;
            if (!raw) {
                // The texture was handed to this callback; with no raw image left to show it, it
                // is destroyed here or it would leak.
                texture.Destroy();
                return;
            }
            view->DestroyCoverTexture();  // a second pick replaces the first
            raw->SetTexture(std::move(texture));
            // Replaces the empty area's tint, whose alpha of 0.1 would leave the photo almost
            // invisible.
            raw->SetColor(engine::Color::White());
            view->_isCoverSelected = true;
            if (auto* preview = view->_buttonPreview.Lock()) {
                preview->SetInteractable(view->_isCoverSelected);
            }
        });
}

void CoverDesignView::ClickChangeTitle() {
    StartCoroutine(WatchKeyboard());
}

engine::Routine CoverDesignView::WatchKeyboard() {
    auto keyboard =
        engine::TouchScreenKeyboard::Open("", engine::TouchScreenKeyboardType::Default, false,
                                          false, false, false, "Your Title", kTitleLimit);
    // The wait borrows a plain pointer; the keyboard itself is held by this coroutine's frame, so
    // it outlives the wait.
    const engine::TouchScreenKeyboard* open = keyboard.get();
    co_await engine::WaitUntil{[open] { return !open->Active(); }};
    // Any ending other than Done keeps the earlier title and label.
    if (keyboard->GetStatus() != engine::KeyboardStatus::Done) co_return;
    _typedTitle = keyboard->Text();
    if (auto* title = _textTitleEditable.Lock()) title->SetText(_typedTitle);
}

void CoverDesignView::ClickPreview() {
    if (!_albumTemp) return;
    auto* white = _toggleWhiteColor.Lock();
    // White needs a toggle that exists and is on; a missing one gives black.
    const CoverColor color = white && white->IsOn() ? CoverColor::White : CoverColor::Black;
    _albumTemp->MakeCover(_typedTitle, color);
    _albumTemp->AddCreationData();
}

void CoverDesignView::ApplyDesign(CoverColor color) {
    const bool black = color == CoverColor::Black;
    const engine::Color ink = black ? engine::Color::White() : engine::Color::Black();
    if (auto* back = _coverBack.Lock()) {
        tween::ColorTo(*back, black ? kDarkGrey : engine::Color::White(), kDesignSeconds);
    }
    if (auto* title = _textTitleEditable.Lock()) tween::ColorTo(*title, ink, kDesignSeconds);
    if (auto* cross = _crosImage.Lock()) tween::ColorTo(*cross, ink, kDesignSeconds);
    auto* raw = _rawImage.Lock();
    // Only an empty photo area is tinted; a loaded photo keeps its own colours when the design
    // changes.
    if (raw && !raw->Texture()) {
        tween::ColorTo(*raw, black ? kEmptyOnBlack : kEmptyOnWhite, kDesignSeconds);
    }
}

void CoverDesignView::ShowPhotoAreaChildren(bool shown) const {
    auto* button = _buttonSelectCoverPhoto.Lock();
    if (!button) return;
    auto* transform = button->GetObject()->GetTransform();
    for (int i = 0; i < transform->ChildCount(); ++i) {
        transform->GetChild(i)->GetObject()->SetActive(shown);
    }
}

void CoverDesignView::DestroyCoverTexture() {
    auto* raw = _rawImage.Lock();
    // Without a texture there is nothing to release, so calling this before the first pick or
    // twice in a row does no harm.
    if (!raw || !raw->Texture()) return;
    engine::Texture2D texture = raw->Texture();
    // The image lets go of the texture before it is destroyed, so it never refers to a dead one.
    raw->SetTexture({});
    texture.Destroy();
}

void CoverDesignView::OnHideView() {
    ShowPhotoAreaChildren(true);
    ApplyDesign(CoverColor::White);
    // The tweens above are overtaken at once: the screen is hidden.
    if (auto* back = _coverBack.Lock()) {
        // Killed before the colour is set, because a tween still running would write its own
        // colours over the reset value.
        tween::KillTweensOf(back->Lifetime());
        back->SetColor(engine::Color::White());
    }
    if (auto* title = _textTitleEditable.Lock()) {
        tween::KillTweensOf(title->Lifetime());
        title->SetColor(engine::Color::Black());
        title->SetText("Your Title Here");
    }
    if (auto* cross = _crosImage.Lock()) {
        tween::KillTweensOf(cross->Lifetime());
        cross->SetColor(engine::Color::Black());
    }
    if (auto* raw = _rawImage.Lock()) {
        tween::KillTweensOf(raw->Lifetime());
        // Set even while a photo is still shown, a case ApplyDesign leaves out; the photo itself
        // goes further down, and the area is then already tinted as empty.
        raw->SetColor(kEmptyOnWhite);
    }
    if (auto* white = _toggleWhiteColor.Lock()) white->SetIsOn(true);
    if (auto* black = _toggleBlackColor.Lock()) black->SetIsOn(false);
    DestroyCoverTexture();
    StopAllCoroutines();  // a keyboard or cover load of this design must not reach the next
    _typedTitle.clear();
    _isCoverSelected = false;
    // Preview stays disabled until LoadCover has put a new cover on the screen.
    if (auto* preview = _buttonPreview.Lock()) preview->SetInteractable(false);
}

}  // namespace quillora
