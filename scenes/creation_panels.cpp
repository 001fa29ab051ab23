#include "scenes/creation_panels.h"

#include "platform/engine/ui/image.h"
#include "platform/engine/ui/raw_image.h"
#include "platform/engine/ui/rect_mask_2d.h"
#include "platform/engine/ui/rect_transform.h"
#include "platform/engine/ui/scroll_rect.h"
#include "platform/engine/ui/toggle.h"
#include "quillora/creation/memorie_value_updater.h"
#include "quillora/creation/ui_album.h"
#include "quillora/creation/ui_gallery_albums.h"
#include "quillora/creation/ui_gallery_thumbnails.h"
#include "quillora/creation/ui_thumbnail.h"
#include "quillora/ui/infinite_scroll.h"
#include "scenes/controls.h"

namespace quillora::scenes {
namespace {

constexpr float kListsTop = 330.0f;
constexpr float kListsBottom = 220.0f;
// Pools that cover the list's height and the recycling margins on both sides.
constexpr int kAlbumRowHeight = 200;
constexpr int kAlbumPool = 12;
constexpr int kThumbnailColumns = 3;
constexpr int kThumbnailPool = 21;

// Fills the parent between `top` units below its top and `bottom` above its bottom.
engine::Object* Band(engine::Object* parent, std::string name, float top, float bottom) {
    auto* object = Stretched(parent, std::move(name));
    auto* rect = engine::RectTransform::Ensure(object);
    rect->SetOffsetMin({0.0f, bottom});
    rect->SetOffsetMax({0.0f, -top});
    return object;
}

// A scroll view over the whole of `object`, pivot in its middle (the
// recycling margins are measured from there), and its content.
InfiniteScroll* MakeGrid(engine::Object* object, int columns, int itemHeight, int spacing, int pool,
                         InfiniteScroll::ItemTemplate cell) {
    engine::RectTransform::Ensure(object)->SetPivot({0.5f, 0.5f});
    object->AddComponent<engine::Image>()->SetColor(engine::Color::White());
    object->AddComponent<engine::RectMask2D>();
    auto* scroll = object->AddComponent<engine::ScrollRect>();
    scroll->SetHorizontal(false);
    auto* content = engine::RectTransform::Ensure(object->CreateChild("Content"));
    content->SetAnchorMin({0.0f, 1.0f});
    content->SetAnchorMax({1.0f, 1.0f});
    content->SetPivot({0.5f, 1.0f});
    content->SetSizeDelta({0.0f, 0.0f});
    scroll->SetContent(content);
    auto* grid = object->AddComponent<InfiniteScroll>();
    grid->SetColumnCount(columns);
    grid->SetItemHeight(itemHeight);
    grid->SetSpacing(spacing);
    grid->SetFillItemCount(pool);
    grid->SetItemTemplate(std::move(cell));
    return grid;
}

engine::Object* AlbumCell(engine::Object* parent) {
    auto* cell = parent->CreateChild("Album");
    engine::RectTransform::Ensure(cell);
    cell->AddComponent<engine::Image>()->SetColor({0.95f, 0.95f, 0.96f, 1.0f});
    cell->AddComponent<UIButton>();
    auto* previewObject = cell->CreateChild("Preview");
    auto* preview = engine::RectTransform::Ensure(previewObject);
    preview->SetAnchorMin({0.0f, 0.0f});
    preview->SetAnchorMax({0.0f, 1.0f});
    preview->SetPivot({0.0f, 0.5f});
    preview->SetSizeDelta({static_cast<float>(kAlbumRowHeight), 0.0f});
    auto* image = previewObject->AddComponent<engine::RawImage>();
    image->SetRaycastTarget(false);
    auto* nameObject = Stretched(cell, "Name");
    engine::RectTransform::Ensure(nameObject)->SetOffsetMin({kAlbumRowHeight + 40.0f, 0.0f});
    auto* name = nameObject->AddComponent<engine::Text>();
    name->SetFontSize(52);
    name->SetColor(kDark);
    name->SetAlignment(engine::TextAnchor::MiddleLeft);
    name->SetRaycastTarget(false);
    cell->AddComponent<UIAlbum>()->SetParts(image, name);
    return cell;
}

engine::Object* ThumbnailCell(engine::Object* parent) {
    auto* cell = parent->CreateChild("Thumbnail");
    engine::RectTransform::Ensure(cell);
    auto* preview = cell->AddComponent<engine::RawImage>();
    auto* toggle = cell->AddComponent<engine::Toggle>();
    // The frame shown while the item is ticked.
    auto* frame = Stretched(cell, "Selected")->AddComponent<engine::Image>();
    frame->SetColor({kBrandBlue.r, kBrandBlue.g, kBrandBlue.b, 0.35f});
    frame->SetRaycastTarget(false);
    auto* tick = Placed(cell, "Checkmark", {12.0f, 64.0f, 64.0f});
    auto* tickRect = engine::RectTransform::Ensure(tick);
    tickRect->SetAnchorMin({1.0f, 1.0f});
    tickRect->SetAnchorMax({1.0f, 1.0f});
    tickRect->SetPivot({1.0f, 1.0f});
    tickRect->SetAnchoredPosition({-12.0f, -12.0f});
    auto* tickImage = tick->AddComponent<engine::Image>();
    tickImage->SetColor(kBrandBlue);
    tickImage->SetRaycastTarget(false);
    toggle->SetGraphic(tickImage);
    auto* durationObject = Stretched(cell, "Duration");
    engine::RectTransform::Ensure(durationObject)->SetOffsetMax({-16.0f, -260.0f});
    auto* duration = durationObject->AddComponent<engine::Text>();
    duration->SetFontSize(40);
    duration->SetColor(engine::Color::White());
    duration->SetAlignment(engine::TextAnchor::LowerRight);
    duration->SetRaycastTarget(false);
    cell->AddComponent<UIThumbnail>()->SetParts(preview, toggle, duration, frame);
    return cell;
}

}  // namespace

SelectMemoryScreen BuildSelectMemory(engine::Object* root) {
    UIView* view = MakePanel(root, "SelectMemory", {engine::Color::White(), true});
    engine::Object* panel = view->GetObject();
    MakeLabel(panel, "Title", "Pick 12 memories", {60.0f, kContentWidth, 110.0f}, kDark);
    auto* count = MakeLabel(panel, "Count", "0 of 12", {180.0f, kContentWidth, 70.0f}, kDark);
    auto* kinds = MakeLabel(panel, "CountKinds", "0 photos | 0 videos",
                            {250.0f, kContentWidth, 60.0f}, kQuiet);

    auto* lists = Band(panel, "Lists", kListsTop, kListsBottom);
    auto* albumsObject = Stretched(lists, "Albums");
    auto* albumGrid = MakeGrid(albumsObject, 1, kAlbumRowHeight, 20, kAlbumPool, AlbumCell);
    auto* albums = albumsObject->AddComponent<UIGalleryAlbums>();
    albums->SetGrid(albumGrid);
    auto* photosObject = Stretched(lists, "Photos");
    auto* photoGrid =
        MakeGrid(photosObject, kThumbnailColumns, 100, 10, kThumbnailPool, ThumbnailCell);
    auto* thumbnails = photosObject->AddComponent<UIGalleryThumbnails>();
    thumbnails->SetGrid(photoGrid);

    auto* counter = panel->AddComponent<MemorieValueUpdater>();
    counter->SetLabels(count, kinds);
    thumbnails->SetCountUpdater(counter);
    thumbnails->selectedCountChanged().AddListener(
        [counter = engine::WeakRef(counter)](const AssetRef& asset, int change) {
            if (auto* live = counter.Lock()) live->OnSlectedCountChanged(asset, change);
        });

    auto* controller = panel->AddComponent<UIGalleryController>();
    controller->SetPanels(albums, thumbnails);
    controller->SetMemorieValueUpdater(counter);
    auto* next = MakeButton(panel, "Next", "Next", {0.0f, kContentWidth, 140.0f},
                            Calls(controller, &UIGalleryController::ButtonNext));
    auto* nextRect = engine::RectTransform::Ensure(next->GetObject());
    nextRect->SetAnchorMin({0.5f, 0.0f});
    nextRect->SetAnchorMax({0.5f, 0.0f});
    nextRect->SetPivot({0.5f, 0.0f});
    nextRect->SetAnchoredPosition({0.0f, 50.0f});
    counter->SetNextButton(next);
    auto* back = MakeButton(panel, "Back", "<", {60.0f, 110.0f, 110.0f},
                            Calls(controller, &UIGalleryController::ButtonBack), kQuiet);
    engine::RectTransform::Ensure(back->GetObject())->SetAnchoredPosition({-440.0f, -60.0f});
    view->OnShow().AddListener(Calls(controller, &UIGalleryController::Initialize));
    view->OnHide().AddListener(Calls(controller, &UIGalleryController::ClearData));
    return {view, controller};
}

}  // namespace quillora::scenes
