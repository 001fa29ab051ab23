/*
 * Shows one page of the review and handles its taps. A tap offers the page to ReviewItemMover and,
 * if it becomes the pending pick, fades the tap marks in and the number out; a tap on a marked
 * page reverses that. Switch exchanges the contents of two pages and returns both to their resting
 * look, with the number visible and the picture back under its own item.
 */
#include "quillora/creation/review_item.h"

#include "platform/engine/object.h"
#include "platform/tween/tween.h"
#include "platform/tween/ui_tweens.h"
#include "quillora/creation/review_item_mover.h"

namespace quillora {
namespace {

constexpr float kFade = 0.35f;

void Show(engine::Graphic* graphic, bool shown) {
    if (graphic) graphic->GetObject()->SetActive(shown);
}

}  // namespace

void ReviewItem::SetParts(const Parts& parts) {
    _textNumber = parts.number;
    _textTap = parts.textTap;
    _imageTap = parts.imageTap;
    _rawImage.SetImage(parts.picture);
    _videoImage = parts.videoImage;
    _button = parts.button;
}

void ReviewItem::Start() {
    Show(_textTap.Lock(), false);
    Show(_imageTap.Lock(), false);
    if (auto* button = _button.Lock()) {
        _tapped = button->OnClick().Connect([this] { OnTap(); });
    }
}

void ReviewItem::SetNumber(int number) {
    _number = number;
    if (auto* text = _textNumber.Lock()) text->SetText(std::to_string(number));
}

void ReviewItem::UpdateData(const AssetRef& asset) {
    _info = asset;
    // Clearing destroys the old texture and drops a load still on its way, so it cannot land over
    // the new item.
    _rawImage.Clear();
    _rawImage.Show(asset, [picture = engine::WeakRef<engine::RawImage>(Picture())] {
        if (auto* raw = picture.Lock()) raw->SetColor(engine::Color::White());
    });
    ShowVideoMark();
}

void ReviewItem::DeInitialize() {
    Show(_videoImage.Lock(), false);
    _rawImage.Clear();
}

void ReviewItem::ShowVideoMark() const {
    Show(_videoImage.Lock(), _info && _info->mediaType == AssetInfo::MediaType::Video);
}

void ReviewItem::FadeIn(engine::Graphic* graphic, float from, float to) const {
    if (!graphic) return;
    graphic->SetAlpha(from);
    Show(graphic, true);
    auto fade = tween::Fade(*graphic, to, kFade);
    // The exact comparison works because callers pass the literal 0.0f. Hiding waits for the end
    // of the fade, or the graphic would vanish at once.
    if (to == 0.0f) {
        fade.OnComplete([target = engine::WeakRef<engine::Graphic>(graphic)] {
            if (auto* faded = target.Lock()) Show(faded, false);
        });
    }
}

void ReviewItem::OnTap() {
    auto* mover = ReviewItemMover::Instance();
    if (mover->IsMoving()) return;
    auto* imageTap = _imageTap.Lock();
    // The tap mark's active flag serves as the record that this page is picked.
    if (imageTap && imageTap->GetObject()->ActiveSelf()) {
        // A second tap on the picked page cancels the pick.
        FadeIn(imageTap, 1.0f, 0.0f);
        FadeIn(_textTap.Lock(), 1.0f, 0.0f);
        FadeIn(_textNumber.Lock(), 0.0f, 1.0f);
        mover->Forget();
        return;
    }
    // False means this page completed a pair, so its marks stay hidden and its number stays.
    if (mover->AddImageToMove(*this)) {
        FadeIn(imageTap, 0.0f, 1.0f);
        FadeIn(_textTap.Lock(), 0.0f, 1.0f);
        // Above 1 counts as opaque: the number stays whole for the fade's first part.
        FadeIn(_textNumber.Lock(), 2.0f, 0.0f);
    }
}

void ReviewItem::Switch(ReviewItem& item2) {
    // The items change hands first, because both the reload below and ShowVideoMark read _info.
    std::swap(_info, item2._info);
    auto* mine = Picture();
    auto* theirs = item2.Picture();
    if (_rawImage.IsLoading() || item2._rawImage.IsLoading()) {
        // A load on its way lands in the picture it was asked for: each page asks again.
        UpdateData(_info);
        item2.UpdateData(item2._info);
    } else if (mine && theirs) {
        // Textures are exchanged and none is destroyed, so each page now owns the one its image
        // shows. The colour goes along because it is turned white only when a texture arrives.
        engine::Texture2D texture = mine->Texture();
        mine->SetTexture(theirs->Texture());
        theirs->SetTexture(texture);
        const engine::Color color = mine->GetColor();
        mine->SetColor(theirs->GetColor());
        theirs->SetColor(color);
    }
    for (ReviewItem* item : {this, &item2}) {
        item->ShowVideoMark();
        Show(item->_textTap.Lock(), false);
        Show(item->_imageTap.Lock(), false);
        if (auto* number = item->_textNumber.Lock()) {
            // A fade still running would go on changing the alpha set here, and one towards 0
            // would hide the number when it completes.
            tween::KillTweensOf(number->Lifetime());
            number->SetAlpha(1.0f);
            Show(number, true);
        }
        item->SetParentBack();
    }
}

// Null when the picture is gone or its transform is not a RectTransform; SetParent and
// SetParentBack then do nothing.
engine::RectTransform* ReviewItem::GetRawImageTransform() const {
    auto* picture = Picture();
    return picture ? dynamic_cast<engine::RectTransform*>(picture->GetObject()->GetTransform())
                   : nullptr;
}

void ReviewItem::SetParent(engine::RectTransform* tr) {
    if (auto* picture = GetRawImageTransform()) picture->SetParent(tr, true);
}

void ReviewItem::SetParentBack() {
    if (auto* picture = GetRawImageTransform()) {
        picture->SetParent(GetObject()->GetTransform(), true);
        // Drawn under the number and the marks, as before the move.
        picture->SetAsFirstSibling();
    }
}

}  // namespace quillora
