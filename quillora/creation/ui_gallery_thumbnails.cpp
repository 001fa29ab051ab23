/*
 * Feeds the opened album's items to a recycling grid and turns cell selections into events. The
 * grid's events lead to Fill and Selected with a position and a cell. In multi-pick mode Selected
 * checks the change against the item's flags and the count before raising selectedCountChanged; in
 * single-pick mode it passes the item on directly.
 */
#include "quillora/creation/ui_gallery_thumbnails.h"

#include <filesystem>

#include "platform/engine/object.h"
#include "quillora/creation/gallery/gallery_plugin.h"
#include "quillora/creation/ui_thumbnail.h"

namespace quillora {

void UIGalleryThumbnails::Start() {
    if (auto* grid = _infinitScrollRect.Lock()) {
        _filled = grid->indexChanged().Connect(
            [this](int index, engine::Object* cell) { Fill(index, cell); });
        _selected = grid->itemSelected().Connect(
            [this](int index, engine::Object* cell) { Selected(index, cell); });
    }
}

void UIGalleryThumbnails::UpdateData(std::vector<AssetRef> assetInfo) {
    _assetInfos = std::move(assetInfo);
    std::error_code error;
    // The folder must exist before the grid asks for cells, since filling them can have thumbnails
    // made there.
    std::filesystem::create_directories(GalleryPlugin::ThumbnailFolder(), error);
    if (auto* grid = _infinitScrollRect.Lock())
        grid->Initialize(static_cast<int>(_assetInfos.size()));
}

void UIGalleryThumbnails::ClearData() {
    if (auto* grid = _infinitScrollRect.Lock()) grid->DeInitizalize();
}

void UIGalleryThumbnails::Fill(int index, engine::Object* cell) {
    if (index < 0 || index >= static_cast<int>(_assetInfos.size()) || !cell) return;
    auto* thumbnail = cell->GetComponent<UIThumbnail>();
    if (!thumbnail) return;
    thumbnail->UpdateData(_assetInfos[index]);
    auto* counter = _countUpdater.Lock();
    thumbnail->ShowTickNumber(counter ? counter->PageNumberOf(_assetInfos[index]->id) : 0);
}

void UIGalleryThumbnails::Selected(int index, engine::Object* cell) {
    if (index < 0 || index >= static_cast<int>(_assetInfos.size())) return;
    const AssetRef asset = _assetInfos[index];
    auto* counter = _countUpdater.Lock();
    if (!_multiplItemSelection || !counter) {
        if (!_multiplItemSelection) _onPhotoSelected.Invoke(asset);
        return;
    }
    auto* thumbnail = cell ? cell->GetComponent<UIThumbnail>() : nullptr;
    auto* toggle = thumbnail ? thumbnail->toggle() : nullptr;
    // UIThumbnail::UpdateData sets the toggle from isChecked, so after a refill the two agree and
    // nothing is counted twice.
    if (!toggle || asset->isChecked == toggle->IsOn()) return;
    if (asset->isBroken) {
        thumbnail->DisableSelection();
        return;
    }
    if (toggle->IsOn()) {
        // With twelve picked, a thirteenth tick is taken back and isChecked stays false.
        if (counter->selectedCount() >= MemorieValueUpdater::kAlbumSize) {
            thumbnail->DisableSelection();
            return;
        }
        asset->isChecked = true;
        _selectedCountChanged.Invoke(asset, +1);
    } else {
        asset->isChecked = false;
        _selectedCountChanged.Invoke(asset, -1);
    }
    // Asked after the event, so a listener can first give the item its slot or free it; 0 clears
    // the number.
    thumbnail->ShowTickNumber(counter->PageNumberOf(asset->id));
}

}  // namespace quillora
