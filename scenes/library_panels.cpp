/*
 * Builds the library screen, a scrolling grid of book tiles, and the panel that confirms a
 * deletion. The grid component owns the behaviour: it receives Tile to make a tile and Arrange to
 * place the tiles, and is told when the screen shows and hides. A tile's buttons call its
 * LibraryPreviewItem, and the grid's onAlbumDelete event opens the confirmation. By then the album
 * is out of the list and held as the AlbumManager's temporary one, so each answer has to deal with
 * it.
 */
#include "scenes/library_panels.h"

#include <vector>

#include "platform/engine/ui/image.h"
#include "platform/engine/ui/raw_image.h"
#include "platform/engine/ui/rect_mask_2d.h"
#include "platform/engine/ui/rect_transform.h"
#include "platform/engine/ui/scroll_rect.h"
#include "quillora/albums/album_manager.h"
#include "quillora/library/view_delete_album.h"
#include "scenes/controls.h"

namespace quillora::scenes {
namespace {

// Two tiles and the gap between them make a row 1000 units wide: 480 + 40 + 480.
constexpr float kTileWidth = 480.0f;
constexpr float kTileHeight = 720.0f;

constexpr float kGap = 40.0f;

// Two tiles a row, by their turn among the tiles still there; the content
// reaches below the last row.
void Arrange(engine::RectTransform* content, const std::vector<LibraryPreviewItem*>& tiles) {
    // Positions count from the top centre of the content, with y going down as negative. Tiles 0
    // and 1 sit at x -260 and 260, y -40; tile 2 starts the next row at -260, -800. The integer
    // division by 2 must come before the cast, or the second tile of a row would sit half a row
    // lower.
    for (std::size_t index = 0; index < tiles.size(); ++index) {
        engine::RectTransform::Ensure(tiles[index]->GetObject())
            ->SetAnchoredPosition({(index % 2 == 0 ? -1.0f : 1.0f) * (kTileWidth / 2 + kGap / 2),
                                   -(kGap + static_cast<float>(index / 2) * (kTileHeight + kGap))});
    }
    // Rounds up, so an odd last tile still gets its row: three tiles make 2 rows and a height of
    // 40 + 2 * 760 = 1560. An empty list leaves just the gap of 40.
    const auto rows = static_cast<float>((tiles.size() + 1) / 2);
    content->SetSizeDelta({0.0f, kGap + rows * (kTileHeight + kGap)});
}

LibraryPreviewItem* Tile(engine::Object* parent) {
    auto* tile = Placed(parent, "Tile", {0.0f, kTileWidth, kTileHeight});
    auto* back = Placed(tile, "Back", {0.0f, kTileWidth, 560.0f})->AddComponent<engine::Image>();
    back->SetRaycastTarget(false);
    auto* cover = Placed(tile, "Cover", {40.0f, 400.0f, 320.0f})->AddComponent<engine::RawImage>();
    auto* custom = Stretched(back->GetObject(), "CustomCover")->AddComponent<engine::RawImage>();
    auto* coverText = MakeLabel(tile, "CoverText", "", {400.0f, 440.0f, 100.0f});
    auto* name = MakeLabel(tile, "Name", "", {570.0f, kTileWidth, 60.0f}, kDark);
    auto* spinner = Placed(tile, "Spinner", {180.0f, 80.0f, 80.0f});
    spinner->AddComponent<engine::Image>()->SetColor(kQuiet);
    auto* item = tile->AddComponent<LibraryPreviewItem>();
    // Over the name: a book whose publication did not end says so.
    auto* unpublished = Placed(tile, "Unpublished", {560.0f, kTileWidth, 80.0f});
    auto* mark = MakeLabel(unpublished, "Label", "Not published", {0.0f, 220.0f, 70.0f}, kDanger);
    item->SetParts({back, cover, custom, coverText, name, spinner, unpublished});
    auto button = [&](const char* label, float left, void (LibraryPreviewItem::*action)()) {
        auto* made =
            MakeButton(tile, label, label, {640.0f, 150.0f, 70.0f}, Calls(item, action), kQuiet);
        // The slot fixes the size and this call sets the place, so -640 repeats the slot's top of
        // 640. Buttons 150 wide at steps of 160 leave 10 between them.
        engine::RectTransform::Ensure(made->GetObject())->SetAnchoredPosition({left, -640.0f});
    };
    button("View", -160.0f, &LibraryPreviewItem::AlbumView);
    button("Share", 0.0f, &LibraryPreviewItem::AlbumShare);
    button("Delete", 160.0f, &LibraryPreviewItem::AlbumDelete);
    auto* publish = MakeButton(unpublished, "PublishAgain", "Publish again", {0.0f, 220.0f, 70.0f},
                               Calls(item, &LibraryPreviewItem::AlbumPublish));
    engine::RectTransform::Ensure(publish->GetObject())->SetAnchoredPosition({120.0f, 0.0f});
    engine::RectTransform::Ensure(mark->GetObject())->SetAnchoredPosition({-120.0f, 0.0f});
    return item;
}

UIView* BuildDeleteAlbum(engine::Object* root) {
    UIView* view = MakePanel(root, "DeleteAlbum", {engine::Color::White(), false});
    engine::Object* panel = view->GetObject();
    MakeLabel(panel, "Title", "Delete this book?", {600.0f, kContentWidth, 110.0f}, kDark);
    auto* confirm = panel->AddComponent<ViewDeleteAlbum>();
    auto close = [view = engine::WeakRef(view)] {
        if (auto* screen = view.Lock()) screen->HideView();
    };
    MakeButton(
        panel, "Yes", "Delete", {800.0f, kContentWidth, 140.0f},
        [confirm = engine::WeakRef(confirm), close] {
            // The deletion runs before the panel is hidden.
            if (auto* live = confirm.Lock()) live->OnButtonYes();
            close();
        },
        kDanger);
    // Choosing delete took the album out of the list: No puts it back.
    MakeButton(
        panel, "No", "Keep it", {980.0f, kContentWidth, 140.0f},
        [close] {
            // With no temporary album there is nothing to put back, and No just closes the panel.
            if (auto* albums = AlbumManager::Instance(); albums && albums->AlbumTemp()) {
                albums->CopyAlbumTempToList();
            }
            close();
        },
        kQuiet);
    return view;
}

}  // namespace

LibraryScreen BuildLibrary(engine::Object* root) {
    UIView* view = MakePanel(root, "Library", {engine::Color::White(), true});
    engine::Object* panel = view->GetObject();
    MakeLabel(panel, "Title", "My books", {60.0f, kContentWidth, 110.0f}, kDark);
    auto* viewport = Stretched(panel, "Books");
    auto* viewportRect = engine::RectTransform::Ensure(viewport);
    viewportRect->SetOffsetMin({0.0f, 0.0f});
    // Keeps the top 200 units free for the title and the Back button; the mask clips tiles
    // scrolled up to that edge.
    viewportRect->SetOffsetMax({0.0f, -200.0f});
    viewport->AddComponent<engine::Image>()->SetColor(engine::Color::White());
    viewport->AddComponent<engine::RectMask2D>();
    auto* scroll = viewport->AddComponent<engine::ScrollRect>();
    scroll->SetHorizontal(false);
    auto* contentObject = viewport->CreateChild("Content");
    auto* content = engine::RectTransform::Ensure(contentObject);
    // Anchored to the viewport's top edge across its full width, with the pivot on that edge, the
    // content grows downwards when Arrange sets its height. The zero width Arrange passes then
    // means as wide as the viewport.
    content->SetAnchorMin({0.0f, 1.0f});
    content->SetAnchorMax({1.0f, 1.0f});
    content->SetPivot({0.5f, 1.0f});
    scroll->SetContent(content);
    auto* grid = panel->AddComponent<MyLibraryGrid>();
    grid->SetContent(content);
    grid->SetTemplate(Tile);
    grid->SetLayout(Arrange);
    auto* back = MakeButton(
        panel, "Back", "<", {60.0f, 110.0f, 110.0f}, [] {}, kQuiet);
    // Moves the button from the centre of its row to the left edge, at the same height as before.
    engine::RectTransform::Ensure(back->GetObject())->SetAnchoredPosition({-440.0f, -60.0f});
    back->OnClick().AddListener([view = engine::WeakRef(view)] {
        if (auto* screen = view.Lock()) screen->HideView();
    });
    view->OnShow().AddListener(Calls(grid, &MyLibraryGrid::OnShow));
    view->OnHide().AddListener(Calls(grid, &MyLibraryGrid::OnHide));
    // Made on the same root after the library panel, so that the confirmation comes up over it.
    UIView* confirm = BuildDeleteAlbum(root);
    grid->onAlbumDelete.AddListener([confirm = engine::WeakRef(confirm)] {
        if (auto* screen = confirm.Lock()) screen->ShowView();
    });
    return {view, grid};
}

}  // namespace quillora::scenes
