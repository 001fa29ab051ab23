/*
 * Keeps the picker's selection, shows its counts and opens the next button when the album is full.
 * OnSlectedCountChanged adjusts the photo or video count, then Put or Remove updates the slots and
 * Show refreshes the texts. A slot's position is the item's page, so a removal leaves a gap and
 * the other items keep their numbers. Initialize must clear slots and free list together, since
 * the latter holds indexes into the former.
 */
#include "quillora/creation/memorie_value_updater.h"

#include <fmt/format.h>

namespace quillora {

void MemorieValueUpdater::Start() {
    if (auto* next = _nextButton.Lock()) next->SetInteractable(false);
}

void MemorieValueUpdater::Initialize() {
    selectedPhotoCount = 0;
    selectedVideoCount = 0;
    _slots.clear();
    _freeSlots.clear();
    Show();
}

void MemorieValueUpdater::OnSlectedCountChanged(const AssetRef& asset, int count) {
    // The sign of count tells ticking from unticking; a null item or a zero changes nothing but
    // still refreshes the display.
    if (asset && count != 0) {
        (asset->mediaType == AssetInfo::MediaType::Video ? selectedVideoCount
                                                         : selectedPhotoCount) += count;
        if (count > 0) {
            Put(asset);
        } else {
            Remove(asset->id);
        }
    }
    Show();
}

void MemorieValueUpdater::Show() {
    if (auto* text = _textCountSelected.Lock()) {
        text->SetText(fmt::format("{0} of 12", selectedCount()));
    }
    if (auto* text = _textCountSelectedImagesVides.Lock()) {
        text->SetText(
            fmt::format("{0} photos | {1} videos", selectedPhotoCount, selectedVideoCount));
    }
    if (auto* next = _nextButton.Lock()) next->SetInteractable(selectedCount() == kAlbumSize);
}

void MemorieValueUpdater::Put(const AssetRef& asset) {
    // An id already present keeps its page and just gets the new object, so it never takes two
    // slots.
    for (auto& slot : _slots) {
        if (slot && slot->first == asset->id) {
            slot->second = asset;
            return;
        }
    }
    if (!_freeSlots.empty()) {
        // The gap freed last is filled first. With A, B, C on pages 1 to 3, removing A and then B
        // leaves indexes 0 and 1 free, and the next item goes to page 2.
        _slots[_freeSlots.back()].emplace(asset->id, asset);
        _freeSlots.pop_back();
        return;
    }
    _slots.emplace_back(std::in_place, asset->id, asset);
}

void MemorieValueUpdater::Remove(const std::string& id) {
    for (std::size_t i = 0; i < _slots.size(); ++i) {
        if (_slots[i] && _slots[i]->first == id) {
            _slots[i].reset();
            _freeSlots.push_back(i);
            return;
        }
    }
}

// Returns the items in page order and skips gaps, so with a gap an item's place in the result can
// be lower than its page number.
std::vector<AssetRef> MemorieValueUpdater::GetSelectedAssets() const {
    std::vector<AssetRef> assets;
    for (const auto& slot : _slots) {
        if (slot) assets.push_back(slot->second);
    }
    return assets;
}

// Counts from 1, gaps included; 0 means the item is not selected.
int MemorieValueUpdater::PageNumberOf(const std::string& id) const {
    for (std::size_t i = 0; i < _slots.size(); ++i) {
        if (_slots[i] && _slots[i]->first == id) return static_cast<int>(i) + 1;
    }
    return 0;
}

}  // namespace quillora
