/*
 * Builds the screens for making a book: picking memories, ordering the pages, designing the cover,
 * following the progress and sharing the result. A builder makes the panel, adds controls and
 * scripts, and passes the parts to the scripts. Most screens also tie a script to the view's show
 * and hide events, so it starts work when shown and stops when hidden. The two gallery pickers
 * share one helper for their album and photo grids. Buttons made with an empty action are handed
 * back to the caller along with the view and the script.
 */
#include "scenes/creation_panels.h"

#include <string>
#include <vector>

#include "platform/engine/ui/image.h"
#include "platform/engine/ui/raw_image.h"
#include "platform/engine/ui/rect_mask_2d.h"
#include "platform/engine/ui/rect_transform.h"
#include "platform/engine/ui/scroll_rect.h"
#include "platform/engine/ui/toggle.h"
#include "platform/engine/ui/toggle_group.h"
#include "quillora/creation/cover_design_view.h"
#include "quillora/creation/memorie_value_updater.h"
#include "quillora/creation/preview_upload_view.h"
#include "quillora/creation/review_gallery.h"
#include "quillora/creation/review_item.h"
#include "quillora/creation/select_photo_view.h"
#include "quillora/creation/ui_album.h"
#include "quillora/creation/ui_gallery_albums.h"
#include "quillora/creation/ui_gallery_thumbnails.h"
#include "quillora/creation/ui_thumbnail.h"
#include "quillora/creation/view_complete.h"
#include "quillora/ui/infinite_scroll.h"
#include "quillora/ui/loading_icon_image.h"
#include "scenes/controls.h"

namespace quillora::scenes {
namespace {

// In the memory picker the last label ends at 250 + 60 = 310, which leaves 20 units above the
// lists.
constexpr float kListsTop = 330.0f;
// The memory picker's Next button reaches 50 + 140 = 190 units above the bottom, so the lists stop
// 30 units over it.
constexpr float kListsBottom = 220.0f;
// Pools that cover the list's height and the recycling margins on both sides.
constexpr int kAlbumRowHeight = 200;
// An album row takes 200 + 20 = 220 units with its spacing, so 12 of them cover about 2640 units.
constexpr int kAlbumPool = 12;
constexpr int kThumbnailColumns = 3;
// Keep this a multiple of kThumbnailColumns so that the pool makes whole rows: 21 / 3 = 7.
constexpr int kThumbnailPool = 21;

// Fills the parent between `top` units below its top and `bottom` above its bottom.
engine::Object* Band(engine::Object* parent, std::string name, float top, float bottom) {
    // The rectangle starts out covering the parent, so the two offsets below are insets from its
    // bottom and top edges.
    auto* object = Stretched(parent, std::move(name));
    auto* rect = engine::RectTransform::Ensure(object);
    rect->SetOffsetMin({0.0f, bottom});
    // Negated because y grows upwards: a `top` of 330 puts the upper edge at -330 from the
    // parent's.
    rect->SetOffsetMax({0.0f, -top});
    return object;
}

// A scroll view over the whole of `object`, pivot in its middle (the
// recycling margins are measured from there), and its content.
InfiniteScroll* MakeGrid(engine::Object* object, int columns, int itemHeight, int spacing, int pool,
                         InfiniteScroll::ItemTemplate cell) {
    engine::RectTransform::Ensure(object)->SetPivot({0.5f, 0.5f});
    object->AddComponent<engine::Image>()->SetColor(engine::Color::White());
    // Clips the cells that the pool keeps beyond the edges of the list.
    object->AddComponent<engine::RectMask2D>();
    auto* scroll = object->AddComponent<engine::ScrollRect>();
    scroll->SetHorizontal(false);
    auto* content = engine::RectTransform::Ensure(object->CreateChild("Content"));
    // Tied to the top edge over the full width, with the pivot at the top as well, so that content
    // grows downwards as it gets taller.
    content->SetAnchorMin({0.0f, 1.0f});
    content->SetAnchorMax({1.0f, 1.0f});
    content->SetPivot({0.5f, 1.0f});
    // With these anchors a zero size means the parent's full width and no height yet.
    content->SetSizeDelta({0.0f, 0.0f});
    scroll->SetContent(content);
    auto* grid = object->AddComponent<InfiniteScroll>();
    grid->SetColumnCount(columns);
    grid->SetItemHeight(itemHeight);
    grid->SetSpacing(spacing);
    grid->SetFillItemCount(pool);
    // The template is a function that builds one cell under a given parent, such as AlbumCell or
    // ThumbnailCell.
    grid->SetItemTemplate(std::move(cell));
    return grid;
}

// One album row: a square preview on the left and the name beside it. The whole cell is the
// button, so its parts are not touch targets.
engine::Object* AlbumCell(engine::Object* parent) {
    auto* cell = parent->CreateChild("Album");
    engine::RectTransform::Ensure(cell);
    cell->AddComponent<engine::Image>()->SetColor({0.95f, 0.95f, 0.96f, 1.0f});
    cell->AddComponent<UIButton>();
    auto* previewObject = cell->CreateChild("Preview");
    auto* preview = engine::RectTransform::Ensure(previewObject);
    // Both anchors are on the left edge and span the full height, so only the width needs a
    // number. Using the row height for it makes the preview square.
    preview->SetAnchorMin({0.0f, 0.0f});
    preview->SetAnchorMax({0.0f, 1.0f});
    preview->SetPivot({0.0f, 0.5f});
    preview->SetSizeDelta({static_cast<float>(kAlbumRowHeight), 0.0f});
    auto* image = previewObject->AddComponent<engine::RawImage>();
    image->SetRaycastTarget(false);
    auto* nameObject = Stretched(cell, "Name");
    // The name starts 200 + 40 = 240 units from the left, clear of the preview.
    engine::RectTransform::Ensure(nameObject)->SetOffsetMin({kAlbumRowHeight + 40.0f, 0.0f});
    auto* name = nameObject->AddComponent<engine::Text>();
    name->SetFontSize(52);
    name->SetColor(kDark);
    name->SetAlignment(engine::TextAnchor::MiddleLeft);
    name->SetRaycastTarget(false);
    // Added last, when the image and the text it is given exist.
    cell->AddComponent<UIAlbum>()->SetParts(image, name);
    return cell;
}

// One photo or video cell. The preview is on the cell itself, beside the toggle, so a touch
// anywhere on the picture can reach the toggle.
engine::Object* ThumbnailCell(engine::Object* parent) {
    auto* cell = parent->CreateChild("Thumbnail");
    engine::RectTransform::Ensure(cell);
    auto* preview = cell->AddComponent<engine::RawImage>();
    auto* toggle = cell->AddComponent<engine::Toggle>();
    // The slot supplies the size here; its position is replaced by the corner anchors below.
    auto* tick = Placed(cell, "Checkmark", {12.0f, 64.0f, 64.0f});
    auto* tickRect = engine::RectTransform::Ensure(tick);
    tickRect->SetAnchorMin({1.0f, 1.0f});
    tickRect->SetAnchorMax({1.0f, 1.0f});
    tickRect->SetPivot({1.0f, 1.0f});
    // Anchors and pivot are all at the top right corner, so the tick keeps 12 units from both
    // edges whatever the cell's size.
    tickRect->SetAnchoredPosition({-12.0f, -12.0f});
    auto* tickImage = tick->AddComponent<engine::Image>();
    tickImage->SetColor(kBrandBlue);
    tickImage->SetRaycastTarget(false);
    // As the toggle's graphic, the tick follows the on state without help from the cell's script.
    toggle->SetGraphic(tickImage);
    // A child of the tick, so it moves with it and is drawn over the blue.
    auto* number = Stretched(tick, "Number")->AddComponent<engine::Text>();
    number->SetFontSize(40);
    number->SetColor(engine::Color::White());
    number->SetAlignment(engine::TextAnchor::MiddleCenter);
    number->SetRaycastTarget(false);
    auto* durationObject = Stretched(cell, "Duration");
    // The text area starts 260 units below the cell's top and ends 16 units short of its right
    // edge; the text sits in its lower right corner.
    engine::RectTransform::Ensure(durationObject)->SetOffsetMax({-16.0f, -260.0f});
    auto* duration = durationObject->AddComponent<engine::Text>();
    duration->SetFontSize(40);
    duration->SetColor(engine::Color::White());
    duration->SetAlignment(engine::TextAnchor::LowerRight);
    duration->SetRaycastTarget(false);
    // `duration` and `number` are both Text, so swapping them would still compile. Keep this
    // order.
    cell->AddComponent<UIThumbnail>()->SetParts(preview, toggle, duration, number);
    return cell;
}

// The scripts of the two lists, returned together so that each picker can wire them to its own
// controller.
struct GalleryLists {
    UIGalleryAlbums* albums;
    UIGalleryThumbnails* thumbnails;
};

// "Lists" holding "Albums" and "Photos", the two panels of a gallery picker.
GalleryLists MakeGalleryLists(engine::Object* panel) {
    // Both lists stretch over this same band, so one lies on top of the other and the photos are
    // drawn later.
    auto* lists = Band(panel, "Lists", kListsTop, kListsBottom);
    auto* albumsObject = Stretched(lists, "Albums");
    // One column of 200-unit rows with 20 units between them.
    auto* albumGrid = MakeGrid(albumsObject, 1, kAlbumRowHeight, 20, kAlbumPool, AlbumCell);
    auto* albums = albumsObject->AddComponent<UIGalleryAlbums>();
    albums->SetGrid(albumGrid);
    auto* photosObject = Stretched(lists, "Photos");
    auto* photoGrid =
        MakeGrid(photosObject, kThumbnailColumns, 100, 10, kThumbnailPool, ThumbnailCell);
    auto* thumbnails = photosObject->AddComponent<UIGalleryThumbnails>();
    thumbnails->SetGrid(photoGrid);
    return {albums, thumbnails};
}

}  // namespace

// A change in the selection travels from the thumbnails to the counter, which holds both labels
// and the Next button. The controller holds the two lists and takes the clicks on Next and Back.
SelectMemoryScreen BuildSelectMemory(engine::Object* root) {
    UIView* view = MakePanel(root, "SelectMemory", {engine::Color::White(), true});
    engine::Object* panel = view->GetObject();
    MakeLabel(panel, "Title", "Pick 12 memories", {60.0f, kContentWidth, 110.0f}, kDark);
    auto* count = MakeLabel(panel, "Count", "0 of 12", {180.0f, kContentWidth, 70.0f}, kDark);
    auto* kinds = MakeLabel(panel, "CountKinds", "0 photos | 0 videos",
                            {250.0f, kContentWidth, 60.0f}, kQuiet);

    const GalleryLists lists = MakeGalleryLists(panel);
    auto* albums = lists.albums;
    auto* thumbnails = lists.thumbnails;

    auto* counter = panel->AddComponent<MemorieValueUpdater>();
    counter->SetLabels(count, kinds);
    thumbnails->SetCountUpdater(counter);
    // Calls binds operations without arguments, so this event, which passes an asset and a change,
    // needs its own lambda with the same weak check.
    thumbnails->selectedCountChanged().AddListener(
        [counter = engine::WeakRef(counter)](const AssetRef& asset, int change) {
            if (auto* live = counter.Lock()) live->OnSlectedCountChanged(asset, change);
        });

    auto* controller = panel->AddComponent<UIGalleryController>();
    controller->SetPanels(albums, thumbnails);
    controller->SetMemorieValueUpdater(counter);
    // The slot's top of 0 is only a placeholder, since the anchors below move the button to the
    // bottom.
    auto* next = MakeButton(panel, "Next", "Next", {0.0f, kContentWidth, 140.0f},
                            Calls(controller, &UIGalleryController::ButtonNext));
    auto* nextRect = engine::RectTransform::Ensure(next->GetObject());
    // Anchored to the bottom middle, so on a taller screen the button stays 50 units above the
    // edge, as the lists' bottom inset expects.
    nextRect->SetAnchorMin({0.5f, 0.0f});
    nextRect->SetAnchorMax({0.5f, 0.0f});
    nextRect->SetPivot({0.5f, 0.0f});
    nextRect->SetAnchoredPosition({0.0f, 50.0f});
    // Done after the button is made; until then the counter has no button to work on.
    counter->SetNextButton(next);
    auto* back = MakeButton(panel, "Back", "<", {60.0f, 110.0f, 110.0f},
                            Calls(controller, &UIGalleryController::ButtonBack), kQuiet);
    // Slots are centred, so Back is moved left by half of kContentWidth, 880 / 2 = 440. The -60
    // repeats the slot's top, because setting the position replaces both coordinates.
    engine::RectTransform::Ensure(back->GetObject())->SetAnchoredPosition({-440.0f, -60.0f});
    // The lists are set up on each show and cleared on each hide, so no selection should be
    // expected to last from one visit to the next.
    view->OnShow().AddListener(Calls(controller, &UIGalleryController::Initialize));
    view->OnHide().AddListener(Calls(controller, &UIGalleryController::ClearData));
    return {view, controller};
}

namespace {

// Three pages and two gaps take 3 * 300 + 2 * 30 = 960 units, which leaves 60 on each side of the
// 1080-unit reference.
constexpr float kPageSize = 300.0f;
constexpr float kPageGap = 30.0f;
// Four rows from here end at 260 + 4 * 300 + 3 * 30 = 1550, above the Next button at 1620.
constexpr float kPagesTop = 260.0f;

// Builds the page at `index`, counted from 0 and filled row by row: the row is index / 3 and the
// column index % 3.
ReviewItem* MakeReviewItem(engine::Object* panel, int index) {
    // The centre of the first column. Adding 330 per column gives -330, 0 and 330.
    const float left = -(kPageSize + kPageGap);
    auto* page = Placed(
        panel, "Page" + std::to_string(index + 1),
        {kPagesTop + static_cast<float>(index / 3) * (kPageSize + kPageGap), kPageSize, kPageSize});
    // Index 7 is row 2, column 1: x = -330 + 330 = 0 and y = -(260 + 2 * 330) = -920.
    engine::RectTransform::Ensure(page)->SetAnchoredPosition(
        {left + static_cast<float>(index % 3) * (kPageSize + kPageGap),
         -(kPagesTop + static_cast<float>(index / 3) * (kPageSize + kPageGap))});
    page->AddComponent<engine::Image>()->SetColor({0.93f, 0.93f, 0.95f, 1.0f});
    auto* button = page->AddComponent<UIButton>();
    // Made before the marks and texts, so they are drawn over it. Touches pass through to the
    // page, which has the button.
    auto* picture = Stretched(page, "Picture")->AddComponent<engine::RawImage>();
    picture->SetColor({0.5f, 0.5f, 0.5f, 1.0f});
    picture->SetRaycastTarget(false);
    auto* video = Placed(page, "Video", {16.0f, 56.0f, 40.0f})->AddComponent<engine::Image>();
    // The mark is 56 units wide and centred at -110, so its left edge is at -138, 12 units inside
    // the page's edge at -150.
    engine::RectTransform::Ensure(video->GetObject())->SetAnchoredPosition({-110.0f, -16.0f});
    video->SetColor({1.0f, 1.0f, 1.0f, 0.9f});
    video->SetRaycastTarget(false);
    auto* imageTap = Stretched(page, "TapMark")->AddComponent<engine::Image>();
    // The brand colour at 0.45 opacity, so the picture still shows through.
    imageTap->SetColor({kBrandBlue.r, kBrandBlue.g, kBrandBlue.b, 0.45f});
    imageTap->SetRaycastTarget(false);
    auto* textTap = MakeLabel(page, "TapText", "Tap another page", {110.0f, kPageSize, 80.0f},
                              engine::Color::White());
    textTap->SetFontSize(34);
    auto* number =
        MakeLabel(page, "Number", "", {210.0f, kPageSize, 90.0f}, engine::Color::White());
    auto* item = page->AddComponent<ReviewItem>();
    // Parts are matched by position. The two texts come first and could be swapped without an
    // error, as could the two images, `imageTap` and `video`.
    item->SetParts({number, textTap, imageTap, picture, video, button});
    return item;
}

}  // namespace

// The page order lives in the gallery script, which is returned so that BuildPreview can be given
// the same one.
PageReviewScreen BuildPageReview(engine::Object* root) {
    UIView* view = MakePanel(root, "PageReview", {engine::Color::White(), true});
    engine::Object* panel = view->GetObject();
    MakeLabel(panel, "Title", "Order your pages", {60.0f, kContentWidth, 110.0f}, kDark);
    MakeLabel(panel, "Hint", "Tap two pages to swap them", {170.0f, kContentWidth, 60.0f}, kQuiet);
    auto* gallery = panel->AddComponent<ReviewGallery>();
    std::vector<ReviewItem*> items;
    // Twelve pages, the number the memory picker asks for. They are added in index order, so item
    // 0 is "Page1".
    for (int i = 0; i < 12; ++i) items.push_back(MakeReviewItem(panel, i));
    gallery->SetReviewItems(items);
    // The action is empty because the step to the next screen is not known here; the button is
    // returned instead.
    auto* next = MakeButton(panel, "Next", "Next", {1620.0f, kContentWidth, 140.0f}, [] {});
    auto* back = MakeButton(
        panel, "Back", "<", {60.0f, 110.0f, 110.0f}, [] {}, kQuiet);
    engine::RectTransform::Ensure(back->GetObject())->SetAnchoredPosition({-440.0f, -60.0f});
    view->OnShow().AddListener(Calls(gallery, &ReviewGallery::Initialize));
    view->OnHide().AddListener(Calls(gallery, &ReviewGallery::DeInitialize));
    return {view, gallery, next, back};
}

// Uses the same lists as the memory picker, but for a single photo. It has no Next button and no
// counter, and only the picker script is returned.
SelectPhotoView* BuildSelectPhoto(engine::Object* root) {
    UIView* view = MakePanel(root, "SelectPhoto", {engine::Color::White(), true});
    engine::Object* panel = view->GetObject();
    MakeLabel(panel, "Title", "Pick a cover photo", {60.0f, kContentWidth, 110.0f}, kDark);
    const GalleryLists lists = MakeGalleryLists(panel);
    // Set before the screen is first shown, as showing it starts the controller on these lists.
    lists.thumbnails->SetMultipleSelection(false);
    auto* controller = panel->AddComponent<UIGalleryController>();
    controller->SetPanels(lists.albums, lists.thumbnails);
    controller->SetSkipVideo(true);  // a cover is a photo
    auto* picker = panel->AddComponent<SelectPhotoView>();
    picker->SetThumbnails(lists.thumbnails);
    auto* back = MakeButton(panel, "Back", "<", {60.0f, 110.0f, 110.0f},
                            Calls(controller, &UIGalleryController::ButtonBack), kQuiet);
    engine::RectTransform::Ensure(back->GetObject())->SetAnchoredPosition({-440.0f, -60.0f});
    // Back does not close the screen itself. The click goes to the controller, and the view hides
    // when the controller raises returnBack.
    controller->returnBack().AddListener([view = engine::WeakRef(view)] {
        if (auto* screen = view.Lock()) screen->HideView();
    });
    view->OnShow().AddListener(Calls(controller, &UIGalleryController::Initialize));
    view->OnHide().AddListener(Calls(controller, &UIGalleryController::ClearData));
    return picker;
}

// The photo and the title on the cover are buttons themselves. The design script is made last, so
// every click is attached as a listener once it has its parts.
CoverDesignScreen BuildCoverDesign(engine::Object* root) {
    UIView* view = MakePanel(root, "CoverDesign", {engine::Color::White(), true});
    engine::Object* panel = view->GetObject();
    auto* cover =
        MakeLabel(panel, "Title", "Design your cover", {60.0f, kContentWidth, 110.0f}, kDark);
    (void)cover;
    // The parts of the cover are its children, placed from its own top. The photo spans 60 to 604,
    // the line starts at 640 and the title spans 700 to 860.
    auto* backObject = Placed(panel, "Cover", {220.0f, 800.0f, 1000.0f});
    auto* coverBack = backObject->AddComponent<engine::Image>();
    coverBack->SetRaycastTarget(false);
    // 680 units wide on a cover of 800, which leaves 60 on each side.
    auto* photoObject = Placed(backObject, "Photo", {60.0f, 680.0f, 544.0f});
    auto* photo = photoObject->AddComponent<engine::RawImage>();
    // A faint grey tint marks the empty area before a photo is chosen.
    photo->SetColor({0.0f, 0.0f, 0.0f, 0.1f});
    auto* selectPhoto = photoObject->AddComponent<UIButton>();
    // Placed inside the photo: 232 + 80 / 2 = 272 is half of its height of 544, so the hint is in
    // the middle.
    MakeLabel(photoObject, "Hint", "Tap to choose a photo", {232.0f, 600.0f, 80.0f}, kQuiet);
    auto* cross =
        Placed(backObject, "Cross", {640.0f, 680.0f, 6.0f})->AddComponent<engine::Image>();
    cross->SetColor(engine::Color::Black());
    cross->SetRaycastTarget(false);
    auto* titleObject = Placed(backObject, "TitleEditable", {700.0f, 680.0f, 160.0f});
    auto* titleEditable = titleObject->AddComponent<engine::Text>();
    titleEditable->SetText("Your Title Here");
    titleEditable->SetFontSize(64);
    titleEditable->SetColor(engine::Color::Black());
    titleEditable->SetAlignment(engine::TextAnchor::MiddleCenter);
    auto* changeTitle = titleObject->AddComponent<UIButton>();
    auto* hint = MakeLabel(panel, "TitleHint", "Tap the title to change it",
                           {1240.0f, kContentWidth, 60.0f}, kQuiet);
    auto* whiteToggle = MakeToggle(panel, "White", "White", {1330.0f, 400.0f, 90.0f}).toggle;
    auto* blackToggle = MakeToggle(panel, "Black", "Black", {1440.0f, 400.0f, 90.0f}).toggle;
    auto* group = panel->AddComponent<engine::ToggleGroup>();
    // The group links the two toggles, so that turning one on turns the other off.
    whiteToggle->SetGroup(group);
    blackToggle->SetGroup(group);
    // White is the starting choice. It is set without a notification, as the design script does
    // not exist yet.
    whiteToggle->SetIsOnWithoutNotify(true);
    // The empty action is filled in below by a listener, because the button is made before the
    // script it calls.
    auto* preview =
        MakeButton(panel, "Preview", "Preview", {1620.0f, kContentWidth, 140.0f}, [] {});
    // No cover photo yet: nothing to preview.
    preview->SetInteractable(false);
    auto* back = MakeButton(
        panel, "Back", "<", {60.0f, 110.0f, 110.0f}, [] {}, kQuiet);
    engine::RectTransform::Ensure(back->GetObject())->SetAnchoredPosition({-440.0f, -60.0f});
    auto* design = panel->AddComponent<CoverDesignView>();
    // The parts are handed over before any event is connected, so no handler can run without them.
    design->SetParts(
        {selectPhoto, preview, whiteToggle, blackToggle, hint, titleEditable, coverBack, cross});
    selectPhoto->OnClick().AddListener(Calls(design, &CoverDesignView::ClickSelectPhoto));
    changeTitle->OnClick().AddListener(Calls(design, &CoverDesignView::ClickChangeTitle));
    preview->OnClick().AddListener(Calls(design, &CoverDesignView::ClickPreview));
    view->OnShow().AddListener(Calls(design, &CoverDesignView::OnShowView));
    view->OnHide().AddListener(Calls(design, &CoverDesignView::OnHideView));
    return {view, design, preview, back};
}

namespace {

// A progress bar: a grey track with a blue fill whose right edge shows the value.
LoadingIconImage* MakeProgressBar(engine::Object* panel, float top) {
    // Used for the track and for the bar's largest right value below, so the two cannot drift
    // apart.
    constexpr float kWidth = 800.0f;
    auto* track = Placed(panel, "Progress", {top, kWidth, 40.0f});
    track->AddComponent<engine::Image>()->SetColor({0.9f, 0.9f, 0.92f, 1.0f});
    // Starts out covering the whole track; the bar script then moves its right edge.
    auto* fill = Stretched(track, "Fill")->AddComponent<engine::Image>();
    fill->SetColor(kBrandBlue);
    fill->SetRaycastTarget(false);
    auto* bar = track->AddComponent<LoadingIconImage>();
    bar->SetImageColor(fill);
    bar->SetMaxRight(static_cast<int>(kWidth));
    // Comes after the image and the range are set, as the value is shown through both.
    bar->SetValue(0.0f);
    return bar;
}

}  // namespace

// `gallery` is the script from BuildPageReview, so that screen has to be built first. The upload
// script takes the pages from it.
PreviewScreen BuildPreview(engine::Object* root, ReviewGallery* gallery) {
    UIView* view = MakePanel(root, "Preview", {engine::Color::White(), true});
    engine::Object* panel = view->GetObject();
    MakeLabel(panel, "Title", "Making your pages", {600.0f, kContentWidth, 110.0f}, kDark);
    auto* files = panel->AddComponent<PreviewUploadView>();
    files->SetReviewGallery(gallery);
    files->SetLoadingIcon(MakeProgressBar(panel, 800.0f));
    // The bar ends at 800 + 40 = 840, so the message keeps 60 units below it.
    auto* failed = MakeLabel(panel, "Failed", "", {900.0f, kContentWidth, 90.0f}, kDanger);
    // The object is switched off, so the message takes no part in the screen until it is made
    // active.
    failed->GetObject()->SetActive(false);
    files->SetFailedText(failed);
    auto* back = MakeButton(
        panel, "Back", "Back to the pages", {1180.0f, kContentWidth, 140.0f}, [] {}, kQuiet);
    view->OnShow().AddListener(Calls(files, &PreviewUploadView::OnViewShowed));
    view->OnHide().AddListener(Calls(files, &PreviewUploadView::OnViewHide));
    return {view, files, back};
}

// One screen for three outcomes: publishing, done and failed. Their controls share the same
// places, and ViewComplete is given all of them to switch between.
CompleteScreen BuildComplete(engine::Object* root) {
    UIView* view = MakePanel(root, "Complete", {engine::Color::White(), true});
    engine::Object* panel = view->GetObject();
    // Read both while publishing and once done, when "AllDone" shows under it.
    MakeLabel(panel, "Title", "Your book", {600.0f, kContentWidth, 110.0f}, kDark);
    auto* bar = MakeProgressBar(panel, 800.0f);
    // It spans 760 to 850 and the bar 800 to 840, so the two would overlap if they were shown
    // together.
    auto* allDone = MakeLabel(panel, "AllDone", "All done! Share your book",
                              {760.0f, kContentWidth, 90.0f}, kDark);
    // Under the all-done text, shown with it.
    auto* link =
        MakeLabel(allDone->GetObject(), "Link", "", {100.0f, kContentWidth, 70.0f}, kBrandBlue);
    auto* complete = panel->AddComponent<ViewComplete>();
    auto* share = MakeButton(panel, "Share", "Share", {1000.0f, kContentWidth, 140.0f},
                             Calls(complete, &ViewComplete::OnButtonShare));
    auto* back = MakeButton(
        panel, "Back", "Back to the menu", {1180.0f, kContentWidth, 140.0f}, [] {}, kQuiet);
    // `back` and `share` have one type and `allDone` and `link` another, so a swap within either
    // pair would still compile.
    complete->SetParts(bar, back, share, allDone, link);
    // In the place of the all-done text and Share, which a failure hides.
    auto* failed = MakeLabel(panel, "Failed", "", {760.0f, kContentWidth, 90.0f}, kDanger);
    // Share, TryAgain and ReplacePage all start at 1000, so only one of them can be usable at a
    // time.
    auto* tryAgain = MakeButton(panel, "TryAgain", "Try again", {1000.0f, kContentWidth, 140.0f},
                                Calls(complete, &ViewComplete::OnButtonTryAgain));
    auto* replacePage =
        MakeButton(panel, "ReplacePage", "Back to the pages", {1000.0f, kContentWidth, 140.0f},
                   Calls(complete, &ViewComplete::OnButtonReplacePage));
    // Kept apart from SetParts because these controls are used only after a failure.
    complete->SetFailureParts(failed, tryAgain, replacePage);
    view->OnShow().AddListener(Calls(complete, &ViewComplete::OnShowView));
    view->OnHide().AddListener(Calls(complete, &ViewComplete::OnHideView));
    // `replacePage` is returned as well as bound: the script handles the click, and the caller can
    // add the move to the pages.
    return {view, complete, back, replacePage};
}

// Needs no show or hide handlers, as its text is fixed when it is built. Close hides this view
// directly, and the share script is all that is returned.
ViewShareAlbum* BuildShareAlbum(engine::Object* root) {
    UIView* view = MakePanel(root, "ShareAlbum", {engine::Color::White(), true});
    engine::Object* panel = view->GetObject();
    MakeLabel(panel, "Title", "Share this book", {600.0f, kContentWidth, 110.0f}, kDark);
    // The whole invitation the share sends, in reading type.
    auto* invitation = MakeLabel(panel, "Invitation", kAlbumInvitationText,
                                 {740.0f, kContentWidth, 300.0f}, kDark);
    // Smaller and in normal weight, so that several lines fit in the 300-unit slot.
    invitation->SetFontSize(46);
    invitation->SetFontStyle(engine::FontStyle::Normal);
    auto* share = panel->AddComponent<ViewShareAlbum>();
    MakeButton(panel, "Share", "Share", {1100.0f, kContentWidth, 140.0f},
               Calls(share, &ViewShareAlbum::OnButtonShare));
    MakeButton(
        panel, "Close", "Close", {1280.0f, kContentWidth, 140.0f},
        [view = engine::WeakRef(view)] {
            // The click may come after the view is gone, so it is locked first.
            if (auto* screen = view.Lock()) screen->HideView();
        },
        kQuiet);
    return share;
}

// Makes no panel of its own: the script goes on the root and is given the views of three finished
// screens, so those must be built before this call.
ViewCreateAlbum* BuildCreateAlbum(engine::Object* root, const SelectMemoryScreen& selectMemory,
                                  const PageReviewScreen& pageReview,
                                  const CoverDesignScreen& coverDesign) {
    auto* creation = root->AddComponent<ViewCreateAlbum>();
    creation->SetViews(selectMemory.view, pageReview.view, coverDesign.view);
    return creation;
}

}  // namespace quillora::scenes
