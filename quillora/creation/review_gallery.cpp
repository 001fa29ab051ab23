/*
 * Fills the twelve review items from the picker's selection and reads the page list back from
 * them. SetReviewItems must supply exactly twelve items before Initialize, which otherwise logs an
 * error and changes nothing. GetPageAssets asks the items rather than the selection, so it follows
 * what they hold at that moment.
 */
#include "quillora/creation/review_gallery.h"

#include "platform/engine/debug.h"
#include "platform/engine/object.h"
#include "quillora/creation/ui_gallery_controller.h"

namespace quillora {

engine::WeakRef<ReviewGallery> ReviewGallery::_instance;

namespace {

constexpr std::size_t kPages = 12;

}  // namespace

engine::RectTransform* ReviewGallery::GetViewportTransform() {
    auto* gallery = Instance();
    if (!gallery || gallery->_reviewItems.size() != kPages) return nullptr;
    auto* last = gallery->_reviewItems.back().Lock();
    return last ? dynamic_cast<engine::RectTransform*>(last->GetObject()->GetTransform()) : nullptr;
}

void ReviewGallery::SetReviewItems(std::vector<ReviewItem*> items) {
    // Kept as weak references, so the gallery does not own the items and each use has to check
    // that one is still alive.
    _reviewItems.assign(items.begin(), items.end());
}

void ReviewGallery::Initialize() {
    const auto& selected = UIGalleryController::SelectedAssets();
    // Both sizes are checked before the loop, which indexes the two lists side by side.
    if (selected.size() != kPages) {
        engine::Debug::LogError("ReviewGallery: the selection does not hold 12 items");
        return;
    }
    if (_reviewItems.size() != kPages) {
        engine::Debug::LogError("ReviewGallery: there are not 12 review items");
        return;
    }
    for (std::size_t i = 0; i < kPages; ++i) {
        if (auto* item = _reviewItems[i].Lock()) {
            item->SetNumber(static_cast<int>(i) + 1);
            item->UpdateData(selected[i]);
        }
    }
}

void ReviewGallery::DeInitialize() {
    for (auto& item : _reviewItems) {
        if (auto* alive = item.Lock()) alive->DeInitialize();
    }
}

std::vector<AssetRef> ReviewGallery::GetPageAssets() const {
    if (_reviewItems.size() != kPages) {
        engine::Debug::LogError("ReviewItem count is not 12");
        return {};
    }
    std::vector<AssetRef> assets;
    for (const auto& item : _reviewItems) {
        auto* alive = item.Lock();
        // A vanished item adds a null instead of being skipped, so later pages keep their numbers:
        // with page 5 gone, page 6 stays at index 5.
        assets.push_back(alive ? alive->AssetInfo() : nullptr);
    }
    return assets;
}

}  // namespace quillora
