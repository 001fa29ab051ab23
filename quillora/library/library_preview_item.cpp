/*
 * Shows one album as a library tile and passes its buttons on to the grid. UpdateData fills in the
 * texts and colours, picks the plain or the custom cover image and requests its picture; Show puts
 * the picture in when it arrives and stops the spinner. The tile answers for the textures it
 * displays, so each one is destroyed when it is replaced, when the tile is cleared, or when it
 * arrives too late to be shown.
 */
#include "quillora/library/library_preview_item.h"

#include "quillora/albums/texture_loader.h"
#include "quillora/library/my_library_grid.h"

namespace quillora {
namespace {

constexpr engine::Color kDarkGrey{0.13f, 0.13f, 0.13f, 1.0f};

// Takes the texture off the image before destroying it, so the image is not left pointing at a
// dead one. Does nothing without an image or a texture.
void DestroyTexture(engine::RawImage* image) {
    if (!image || !image->Texture()) return;
    engine::Texture2D texture = image->Texture();
    image->SetTexture({});
    texture.Destroy();
}

}  // namespace

void LibraryPreviewItem::SetParts(const Parts& parts) {
    _parts = parts;
    _backImage = parts.backImage;
    _rawImage = parts.rawImage;
    _rawImageCustomCover = parts.rawImageCustomCover;
    _loadingCircle = parts.loadingCircle;
}

// `albumData` must not be null, as it is read at once. The spinner runs until Show has a picture.
void LibraryPreviewItem::UpdateData(MyLibraryGrid* gridManger,
                                    std::shared_ptr<AlbumData> albumData) {
    if (auto* spinner = _loadingCircle.Lock()) spinner->SetActive(true);
    if (_parts.unpublished) _parts.unpublished->SetActive(albumData->unpublished);
    const bool black = albumData->CoverColor() == CoverColor::Black;
    if (auto* back = _backImage.Lock()) back->SetColor(black ? kDarkGrey : engine::Color::White());
    if (_parts.textCover) {
        _parts.textCover->SetColor(black ? engine::Color::White() : engine::Color::Black());
        _parts.textCover->SetText(albumData->CoverTitle());
    }
    if (_parts.textName) {
        // An untitled album is listed by its creation date, while the text on its cover stays
        // empty.
        _parts.textName->SetText(albumData->CoverTitle().empty() ? albumData->CreationDate()
                                                                 : albumData->CoverTitle());
    }
    _gridManger = gridManger;
    _albumData = std::move(albumData);
    // Reads the member from here on, because the parameter was emptied by the move.
    const bool custom = _albumData->IsCustomCover();
    auto* shown = (custom ? _rawImageCustomCover : _rawImage).Lock();
    auto* hidden = (custom ? _rawImage : _rawImageCustomCover).Lock();
    if (hidden) hidden->GetObject()->SetActive(false);
    if (shown) shown->GetObject()->SetActive(true);
    TextureLoader::Instance()->LoadTextureFromWebSave(
        custom ? _albumData->CoverCustomImageUrl() : _albumData->CoverImageUrl(),
        custom ? _albumData->CoverCustomImagePath() : _albumData->CoverImagePath(),
        [self = engine::WeakRef<LibraryPreviewItem>(this),
         image = engine::WeakRef<engine::RawImage>(shown)](engine::Texture2D texture) {
            auto* tile = self.Lock();
            // A tile can be marked destroyed while the weak reference still finds it, so both are
            // checked.
            if (!tile || tile->IsDestroyed()) {
                texture.Destroy();  // the tile went while its picture loaded
                return;
            }
            tile->Show(image, std::move(texture));
        });
}

void LibraryPreviewItem::Show(engine::WeakRef<engine::RawImage> image, engine::Texture2D texture) {
    auto* raw = image.Lock();
    if (!raw) {
        texture.Destroy();
        return;
    }
    // The old texture goes first; once replaced, the image no longer leads to it and it could not
    // be freed from here.
    DestroyTexture(raw);
    raw->SetTexture(std::move(texture));
    if (auto* spinner = _loadingCircle.Lock()) spinner->SetActive(false);
}

void LibraryPreviewItem::AlbumView() {
    if (auto* grid = _gridManger.Lock()) grid->AlbumView(_albumData);
}

void LibraryPreviewItem::AlbumPublish() {
    if (auto* grid = _gridManger.Lock()) grid->AlbumPublish(_albumData);
}

void LibraryPreviewItem::AlbumShare() {
    if (auto* grid = _gridManger.Lock()) grid->AlbumShare(_albumData);
}

void LibraryPreviewItem::AlbumDelete() {
    if (auto* grid = _gridManger.Lock()) grid->AlbumDelete(_albumData, this);
}

// The tile is cleared before the grid arranges what remains.
void LibraryPreviewItem::Delete() {
    ClearData();
    if (auto* grid = _gridManger.Lock()) grid->Arrange();
}

// Both pictures go: a custom cover's texture is the tile's as much as the cover's.
void LibraryPreviewItem::ClearData() {
    DestroyTexture(_rawImage.Lock());
    DestroyTexture(_rawImageCustomCover.Lock());
    engine::Destroy(GetObject());
}

}  // namespace quillora
