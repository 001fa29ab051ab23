/*
 * Walks the creation screens as a user would, from the gallery's albums to the library, by tapping
 * controls found by path and checking what the panels then show. WalkThroughCreator runs seven
 * steps in a fixed order, and each starts from the panels the one before left open, so none can be
 * moved alone. Grids and bars are polled inside waits until they are ready, and only then tapped
 * or compared. Later lines dereference what a check or wait has just tested, so they count on a
 * failed one ending the step. ShareFromLibrary finds the book by the short link that Publish
 * returns.
 */
#include "apps/quillora/creator_walkthrough.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <vector>

#include "platform/device/share_sheet.h"
#include "platform/engine/object.h"
#include "platform/engine/ui/raw_image.h"
#include "platform/engine/ui/rect_transform.h"
#include "platform/engine/ui/toggle.h"
#include "quillora/albums/album_manager.h"
#include "quillora/creation/album_share.h"
#include "quillora/creation/review_gallery.h"
#include "quillora/creation/review_item_mover.h"
#include "quillora/creation/ui_album.h"
#include "quillora/creation/ui_thumbnail.h"
#include "quillora/library/library_preview_item.h"
#include "quillora/library/my_library_grid.h"
#include "quillora/ui/infinite_scroll.h"
#include "quillora/ui/ui_button.h"
#include "quillora/ui/ui_view.h"
#include "scenes/scene_lookup.h"

namespace quillora {
namespace {

namespace fs = std::filesystem;

// PickMemories spells the 12 out in the counter text it expects, and SwapPages taps page 11, so a
// change here reaches both.
constexpr int kPages = 12;
// The rows of a picker's grid that are on the screen whole hold nine items.
constexpr int kPicksPerAlbum = 9;
constexpr const char* kTitle = "Summer by the sea";
// A tick has no punch and no slide: it is there in the frame of the release.
constexpr float kTickSeconds = 0.05f;

// The filled cells of a grid, as the screen shows them: top row first, left to right.
template <typename Cell>
std::vector<Cell*> CellsShown(const std::string& grid) {
    std::vector<Cell*> cells;
    auto* content = scenes::FindControl(grid + "/Content");
    if (!content) return cells;
    auto* transform = content->GetTransform();
    for (int i = 0; i < transform->ChildCount(); ++i) {
        auto* object = transform->GetChild(i)->GetObject();
        auto* cell = object->GetComponent<Cell>();
        if (cell && object->ActiveInHierarchy()) cells.push_back(cell);
    }
    // Sorts by where a tap would land, since child order need not be screen order. Screen y grows
    // upwards, so the larger y comes first: (300, 900), (100, 700), (100, 900) becomes (100, 900),
    // (300, 900), (100, 700). Cells of one row must have exactly the same y for x to decide.
    std::sort(cells.begin(), cells.end(), [](const Cell* a, const Cell* b) {
        const glm::vec2 pa = scenes::TapPoint(a->GetObject());
        const glm::vec2 pb = scenes::TapPoint(b->GetObject());
        return pa.y != pb.y ? pa.y > pb.y : pa.x < pb.x;
    });
    return cells;
}

// True for an empty list as well, so callers test for at least one cell first.
template <typename Cell>
bool AllShowPictures(const std::vector<Cell*>& cells) {
    return std::all_of(cells.begin(), cells.end(), [](const Cell* cell) {
        return cell->Preview() && cell->Preview()->Texture();
    });
}

bool GridBuilt(const std::string& grid) {
    auto* scroll = scenes::Control<InfiniteScroll>(grid);
    return scroll && !scroll->IsBuilding();
}

// Text for printed lines and tap labels: a photo gives its bare file name, so
// "/gallery/sea/beach.jpg" reads "beach.jpg", and a video adds its duration.
std::string Describe(const AssetInfo& item) {
    const std::string file = fs::path(item.originalPath).filename().string();
    return item.mediaType == AssetInfo::MediaType::Video
               ? fmt::format("{} (video, {})", file, item.Duration())
               : file;
}

// The album list of a picker ("SelectMemory", "SelectPhoto"), once each row shows its picture.
std::vector<UIAlbum*> AlbumRows(StepRunner& steps, const std::string& picker) {
    const std::string grid = picker + "/Lists/Albums";
    std::vector<UIAlbum*> rows;
    steps.WaitFor("the gallery's albums, each row with its picture", [&] {
        rows = CellsShown<UIAlbum>(grid);
        return GridBuilt(grid) && !rows.empty() && AllShowPictures(rows);
    });
    return rows;
}

std::string Name(const UIAlbum& row) {
    return row.NameText() ? row.NameText()->GetText() : "";
}

// Opens the album on `row` and waits for its items' pictures.
std::vector<UIThumbnail*> OpenAlbum(StepRunner& steps, const std::string& picker, UIAlbum& row) {
    steps.TapOn(*row.GetObject(), picker + "/" + Name(row));
    const std::string grid = picker + "/Lists/Photos";
    std::vector<UIThumbnail*> cells;
    // The grid must have finished building as well as show pictures: a half-built one could pass
    // with its first cells alone.
    steps.WaitFor("the album's items, each with its picture", [&] {
        cells = CellsShown<UIThumbnail>(grid);
        return GridBuilt(grid) && !cells.empty() && AllShowPictures(cells);
    });
    return cells;
}

void OpenGallery(StepRunner& steps, PanelShots& shots) {
    steps.Tap("Menu/CreateBook");
    steps.ExpectShown({"Menu", "SelectMemory"});
    std::vector<std::string> names;
    for (const auto* row : AlbumRows(steps, "SelectMemory")) names.push_back(Name(*row));
    steps.Say(fmt::format("the gallery's albums: {}", fmt::join(names, ", ")));
    // Two at least, because PickMemories takes no more than nine from one album and needs twelve.
    steps.Check(names.size() >= 2, "the gallery has fewer than two albums");
    shots.Take("SelectMemory/Albums");
}

// Goes down the album list until twelve are picked. With nine or more items in the first album and
// three or more in the second, the takes are min(9, n, 12) = 9 and min(9, n, 3) = 3; smaller
// albums make the loop go on to a third.
void PickMemories(StepRunner& steps, PanelShots& shots) {
    int picked = 0;
    for (std::size_t album = 0; picked < kPages; ++album) {
        const auto rows = AlbumRows(steps, "SelectMemory");
        steps.Check(album < rows.size(),
                    fmt::format("the gallery's albums hold only {} memories", picked));
        const std::string name = Name(*rows[album]);
        const auto cells = OpenAlbum(steps, "SelectMemory", *rows[album]);
        const int take =
            std::min({kPicksPerAlbum, static_cast<int>(cells.size()), kPages - picked});
        for (int i = 0; i < take; ++i) {
            steps.TapOn(*cells[i]->GetObject(),
                        "SelectMemory/" + name + "/" + Describe(*cells[i]->AssetInfo()),
                        kTickSeconds);
            ++picked;
            // Compared after each single pick, so a tap that missed or cleared a tick is reported
            // with the pick that caused it.
            const std::string count = steps.TextOf("SelectMemory/Count");
            steps.Check(count == fmt::format("{} of 12", picked),
                        fmt::format("the counter reads \"{}\" after {} picks", count, picked));
        }
        // After the last album the items stay open, since the screenshot is taken and Next pressed
        // from there.
        if (picked < kPages) steps.Tap("SelectMemory/Back");
    }
    steps.Say(fmt::format("picked: \"{}\", \"{}\"", steps.TextOf("SelectMemory/Count"),
                          steps.TextOf("SelectMemory/CountKinds")));
    auto* next = scenes::Control<UIButton>("SelectMemory/Next");
    steps.Check(next && next->Interactable(), "Next is not enabled with twelve picked");
    shots.Take("SelectMemory/Photos");
    steps.Tap("SelectMemory/Next");
    steps.ExpectShown({"Menu", "SelectMemory", "PageReview"});
}

// A tap marks a page; a tap on another swaps the two.
void SwapPages(StepRunner& steps, PanelShots& shots) {
    steps.WaitFor("the twelve pages with their pictures", [] {
        for (int page = 1; page <= kPages; ++page) {
            auto* picture =
                scenes::Control<engine::RawImage>(fmt::format("PageReview/Page{}/Picture", page));
            if (!picture || !picture->Texture()) return false;
        }
        return true;
    });
    auto* review = ReviewGallery::Instance();
    steps.Check(review != nullptr, "there is no page review");
    // A copy, taken before the taps, so the swap cannot change it. Pages are numbered from 1 on
    // the screen and from 0 here: page 2 is index 1 and page 11 is index 10.
    const auto before = review->GetPageAssets();
    steps.Check(before.size() == kPages, fmt::format("the review holds {} pages", before.size()));
    steps.Tap("PageReview/Page2");
    steps.Check(scenes::FindControl("PageReview/Page2/TapMark")->ActiveSelf(),
                "page 2 is not marked after a tap");
    shots.Take("PageReview/Page2");
    steps.Tap("PageReview/Page11");
    // The pictures travel to their new places, so the comparison and the screenshot wait for the
    // mover to stop.
    steps.WaitFor("the two pictures crossed",
                  [] { return !ReviewItemMover::Instance()->IsMoving(); });
    auto expected = before;
    // Comparing the whole list also shows that the other ten pages kept their memories.
    std::swap(expected[1], expected[10]);
    const auto after = review->GetPageAssets();
    steps.Check(after == expected, "pages 2 and 11 did not trade their memories");
    steps.Say(
        fmt::format("page 2 now shows {}, page 11 {}", Describe(*after[1]), Describe(*after[10])));
    shots.Take("PageReview/Swapped");
    steps.Tap("PageReview/Next");
    steps.ExpectShown({"Menu", "SelectMemory", "PageReview", "CoverDesign"});
}

void DesignCover(StepRunner& steps, PanelShots& shots) {
    steps.Tap("CoverDesign/Cover/TitleEditable");
    steps.TypeOnKeyboard(kTitle);
    steps.Check(steps.TextOf("CoverDesign/Cover/TitleEditable") == kTitle,
                "the cover reads \"" + steps.TextOf("CoverDesign/Cover/TitleEditable") + "\"");
    steps.Tap("CoverDesign/Black");
    auto* black = scenes::Control<engine::Toggle>("CoverDesign/Black");
    steps.Check(black && black->IsOn(), "the black cover is not chosen");
    steps.Tap("CoverDesign/Cover/Photo");
    steps.ExpectShown({"Menu", "SelectMemory", "PageReview", "CoverDesign", "SelectPhoto"});
    // AlbumRows waits for at least one row, which the rows.size() - 1 below needs so as not to
    // wrap round. Two or more rows give index 1, a single row index 0.
    const auto rows = AlbumRows(steps, "SelectPhoto");
    shots.Take("SelectPhoto/Albums");
    // From the second album: the sample gallery's landscapes, as a cover is.
    auto& row = *rows[std::min<std::size_t>(1, rows.size() - 1)];
    const auto cells = OpenAlbum(steps, "SelectPhoto", row);
    // Worked out before the tap, because choosing the photo closes the picker and its cells should
    // not be read after that.
    const std::string photo = Describe(*cells[0]->AssetInfo());
    steps.TapOn(*cells[0]->GetObject(), "SelectPhoto/" + Name(row) + "/" + photo);
    // Choosing the photo returns to the cover by itself; Preview becoming pressable is taken as
    // the sign that the cover has its photo.
    steps.WaitFor("the cover photo on the cover", [] {
        auto* preview = scenes::Control<UIButton>("CoverDesign/Preview");
        return preview && preview->Interactable();
    });
    steps.ExpectShown({"Menu", "SelectMemory", "PageReview", "CoverDesign"});
    steps.Say(fmt::format("the cover: \"{}\" on black with {}", kTitle, photo));
    shots.Take("CoverDesign/Cover");
}

// The steps a creation screen's bar shows, read from its fill's drawn width.
int BarSteps(const std::string& bar, int total) {
    auto* track = scenes::Control<engine::RectTransform>(bar);
    auto* fill = scenes::Control<engine::RectTransform>(bar + "/Fill");
    // -1 means the bar is not there or has no width yet; the width test also keeps the division
    // below from dividing by zero.
    if (!track || !fill || track->Width() <= 0.0f) return -1;
    // Rounded, not cut, since a drawn width can fall a hair short: a fill of 74.99 on a track of
    // 300 with 12 steps is 2.9996, which must read 3.
    return static_cast<int>(
        std::lround(fill->Width() / track->Width() * static_cast<float>(total)));
}

// Prints each step the bar moves to until `done` holds; returns the last one.
int FollowBar(StepRunner& steps, const std::string& what, const std::string& bar, int total,
              const std::function<bool()>& done, const std::function<void(int)>& reached) {
    int shown = BarSteps(bar, total);
    steps.Say(fmt::format("{} {}/{}", what, shown, total));
    steps.WaitFor(what + " to the end", [&] {
        // Read before `done` in each poll, so a last step that arrives together with the end is
        // still caught. A reading of -1 is passed over, which keeps the last step when the bar
        // goes away. Steps passed between two polls are not reported: a move from 3 to 5 calls
        // `reached` once, with 5.
        if (const int now = BarSteps(bar, total); now != shown && now >= 0) {
            shown = now;
            steps.Say(fmt::format("{} {}/{}", what, shown, total));
            reached(shown);
        }
        return done();
    });
    return shown;
}

bool PanelShown(const char* panel) {
    auto* view = scenes::Control<UIView>(panel);
    return view && view->IsViewActive();
}

// The sheet's list grows with each share, so `sharesBefore` has to be counted before the tap: 0
// becomes 1 for the first share and 1 becomes 2 for the next. The text must match as a whole:
// invitation, line break and link.
void ExpectShared(StepRunner& steps, std::size_t sharesBefore, const std::string& link) {
    const auto& shared = device::ShareSheet::Shared();
    steps.Check(shared.size() == sharesBefore + 1, "the share sheet did not open");
    steps.Check(shared.back().text == std::string(kAlbumInvitationText) + "\n" + link,
                "the share sheet offers \"" + shared.back().text + "\"");
    steps.Say("the share sheet offers the invitation and the link");
}

// The page files made; the storage refuses the cover's three attempts and the
// completion screen says the book could not be published.
void FailToPublish(StepRunner& steps, PanelShots& shots) {
    // No time is let pass after the tap, so that the bar is followed from its first steps.
    steps.Tap("CoverDesign/Preview", 0.0f);
    const int made = FollowBar(
        steps, "pages made", "Preview/Progress", kPages, [] { return PanelShown("Complete"); },
        [](int) {});
    steps.Check(made == kPages, fmt::format("the pages bar ended at {}/{}", made, kPages));
    steps.WaitFor("the could-not-publish state",
                  [] { return scenes::FindControl("Complete/TryAgain")->ActiveInHierarchy(); });
    steps.Check(!scenes::FindControl("Complete/AllDone")->ActiveInHierarchy(),
                "All done shows beside the failure");
    steps.Say(
        fmt::format("the storage refused every attempt: \"{}\"", steps.TextOf("Complete/Failed")));
    shots.Take("Complete/CouldNotPublish");
}

// Try again once the storage takes files: cover and pages uploaded, the link
// and the record.
std::string Publish(StepRunner& steps, PanelShots& shots,
                    const std::function<void()>& releaseUploads) {
    // Must come before Try again: a retry made while the storage still refuses would end in the
    // same failed state.
    releaseUploads();
    steps.Say("the storage takes uploads again");
    steps.Tap("Complete/TryAgain", 0.0f);
    constexpr int kFiles = kPages + 1;
    // The bar shows while the files go and the record is written, then "AllDone" instead.
    bool uploading = false;
    const int uploaded = FollowBar(
        steps, "uploaded", "Complete/Progress", kFiles,
        [&] {
            // Remembers that the bar has been seen, because it is gone once AllDone shows and the
            // two could not be tested together. Without it, an AllDone from before the upload
            // began would end the wait at once.
            uploading = uploading || scenes::FindControl("Complete/Progress")->ActiveInHierarchy();
            return uploading && scenes::FindControl("Complete/AllDone")->ActiveInHierarchy();
        },
        [&](int step) {
            // 13 / 2 is 6 in whole numbers, so the screenshot falls about half way.
            if (step == kFiles / 2) shots.Take("Complete/Progress");
        });
    steps.Check(uploaded == kFiles, fmt::format("the upload bar ended at {}/{}", uploaded, kFiles));
    auto* albums = AlbumManager::Instance();
    const auto album = albums ? albums->AlbumTemp() : nullptr;
    steps.Check(album && album->deeplink.rfind("http", 0) == 0, "the book got no short link");
    const std::string link = album->deeplink;
    steps.Say(fmt::format("\"{}\" is published; its short link: {}", album->CoverTitle(), link));
    shots.Take("Complete/AllDone");
    const std::size_t shares = device::ShareSheet::Shared().size();
    steps.Tap("Complete/Share");
    ExpectShared(steps, shares, link);
    steps.Tap("Complete/Back");
    steps.ExpectShown({"Menu"});
    return link;
}

// Matches by short link, since two books can carry the same title. Null while the grid is not
// there or has no such tile yet, which lets the caller poll it.
LibraryPreviewItem* TileOf(const std::string& link) {
    auto* grid = scenes::Control<MyLibraryGrid>("Library");
    if (!grid) return nullptr;
    for (auto* tile : grid->Items()) {
        if (tile->Album() && tile->Album()->deeplink == link) return tile;
    }
    return nullptr;
}

void ShareFromLibrary(StepRunner& steps, PanelShots& shots, const std::string& link) {
    steps.Tap("Menu/Library");
    steps.ExpectShown({"Menu", "Library"});
    LibraryPreviewItem* tile = nullptr;
    steps.WaitFor("the book's tile with its cover", [&] {
        tile = TileOf(link);
        return tile && tile->GetParts().rawImage->Texture();
    });
    shots.Take("Library/Book");
    auto* share = tile->GetObject()->FindChild("Share");
    steps.Check(share != nullptr, "the book's tile has no Share button");
    steps.TapOn(*share, "Library/" + tile->Album()->CoverTitle() + "/Share");
    steps.ExpectShown({"Menu", "Library", "ShareAlbum"});
    auto* albums = AlbumManager::Instance();
    // Publish read the new book from this same slot; here it has to hold the album whose tile was
    // tapped.
    steps.Check(albums->AlbumTemp() && albums->AlbumTemp()->deeplink == link,
                "the share panel is not for the book of the tile");
    const std::size_t shares = device::ShareSheet::Shared().size();
    steps.Tap("ShareAlbum/Share");
    ExpectShared(steps, shares, link);
    steps.Tap("ShareAlbum/Close");
    steps.Tap("Library/Back");
    steps.ExpectShown({"Menu"});
}

}  // namespace

std::string WalkThroughCreator(StepRunner& steps, PanelShots& shots,
                               const std::function<void()>& releaseUploads) {
    // Filled by the publishing step and read by the library step through the captured reference;
    // it stays empty when publishing does not finish.
    std::string link;
    steps.Step("Making a book: the gallery's albums", [&] { OpenGallery(steps, shots); });
    steps.Step("Twelve memories from two albums", [&] { PickMemories(steps, shots); });
    steps.Step("The page review: pages 2 and 11 swapped", [&] { SwapPages(steps, shots); });
    steps.Step("The cover: a title, black, a cover photo", [&] { DesignCover(steps, shots); });
    steps.Step("The book made; the storage refuses its uploads: could not publish",
               [&] { FailToPublish(steps, shots); });
    steps.Step("Try again once the storage is back: uploaded with progress, its link shared",
               [&] { link = Publish(steps, shots, releaseUploads); });
    steps.Step("The library: the new book shared again from its tile",
               [&] { ShareFromLibrary(steps, shots, link); });
    // A link already made is held back when a later step fails, so a caller with a non-empty link
    // knows the whole walk passed.
    return steps.AllPassed() ? link : "";
}

}  // namespace quillora
