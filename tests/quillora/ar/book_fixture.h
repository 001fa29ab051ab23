/*
 * Supplies the two things the book tests start from: an assembled book in a scene and an album on
 * disk. MakeBook builds the object tree, adds the components and hands back pointers into it.
 * MakeAlbum writes the media files and the matching page records, so its result can go straight to
 * UpdateData. The album goes into the current data folder, so a test sets up its TempDataPath
 * first.
 */
#pragma once
// A book built the way the scene builds one, and an album of twelve pages in
// a fresh data folder: photos whose widths are their page numbers, so a
// texture tells which page it is, and the landscape test video on pages 2 and 4.
#include <fmt/format.h>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/animation/animator.h"
#include "platform/engine/atomic_file.h"
#include "platform/engine/image_codec.h"
#include "platform/engine/render/mesh_renderer.h"
#include "platform/engine/render/text_mesh.h"
#include "platform/engine/ui/button.h"
#include "platform/engine/ui/raw_image.h"
#include "quillora/albums/album_data.h"
#include "quillora/ar/book_animation_controller.h"
#include "quillora/ar/book_controller.h"
#include "quillora/ar/cover_item.h"
#include "quillora/ar/page_item.h"
#include "tests/support/media.h"
#include "tests/support/temp_data_path.h"
#include "tests/support/test_scene.h"

namespace quillora::testing {

// Plain pointers into the scene's objects, usable while the scene lives. `animator` is null when
// the book was built without one, and `pages` counts from zero, so pages[0] is the object named
// Page1.
struct TestBook {
    engine::Object* root;
    engine::Object* model;
    engine::Animator* animator;
    CoverItem* cover;
    engine::MeshRenderer* body;
    engine::TextMesh* title;
    std::vector<PageItem*> pages;
    BookController* controller;
    BookAnimationController* animation;

    // Child 0 is the picture and child 1 the play button, by the order in which MakeBook creates
    // them; changing that order breaks both lookups.
    engine::RawImage* Picture(int page) const {
        return pages[page]
            ->GetTransform()
            ->GetChild(0)
            ->GetObject()
            ->GetComponent<engine::RawImage>();
    }
    engine::Object* PlayButton(int page) const {
        return pages[page]->GetTransform()->GetChild(1)->GetObject();
    }
};

// Built inactive, as a model is loaded: every component wakes once the whole
// book exists, and finds the others.
inline TestBook MakeBook(const testing_support::TestScene& scene, bool withAnimator = true) {
    TestBook book{};
    book.root = scene.CreateObject("Book");
    book.root->SetActive(false);
    book.model = book.root->CreateChild("Model");
    if (withAnimator) {
        book.animator = book.model->AddComponent<engine::Animator>();
        // The cycle is Closed, Turn, Open and back to Closed. "+" leaves Closed and "-" leaves
        // Open, while Turn takes half a second, or 30 frames, in which neither trigger has a
        // transition to fire.
        book.animator->AddState({"Closed", 0.0f, {{"Turn", "+"}}});
        book.animator->AddState({"Turn", 0.5f, {{"Open", ""}}});
        book.animator->AddState({"Open", 0.0f, {{"Closed", "-"}}});
    }
    engine::Object* cover = book.model->CreateChild("Cover");
    book.body = cover->AddComponent<engine::MeshRenderer>();
    cover->CreateChild("Picture")->AddComponent<engine::MeshRenderer>();
    book.title = cover->CreateChild("Title")->AddComponent<engine::TextMesh>();
    book.cover = cover->AddComponent<CoverItem>();
    // The cover has two mesh renderers below or on it, its own and the picture's, so the one that
    // takes the cover colour is named explicitly.
    book.cover->SetCoverBackgroundRenderer(book.body);
    for (int i = 1; i <= 12; ++i) {
        engine::Object* page = book.model->CreateChild(fmt::format("Page{}", i));
        page->CreateChild("Picture")->AddComponent<engine::RawImage>();
        page->CreateChild("Play")->AddComponent<engine::Button>();
        book.pages.push_back(page->AddComponent<PageItem>());
    }
    book.controller = book.root->AddComponent<BookController>();
    book.animation = book.root->AddComponent<BookAnimationController>();
    book.root->SetActive(true);
    return book;
}

inline void WriteJpeg(const std::filesystem::path& path, int width) {
    // Two rows of four-byte pixels, all bytes 200: a width of 7 needs 7 * 2 * 4 = 56 bytes. The
    // content is plain because tests tell the photos apart by width.
    engine::PixelImage image{width, 2, std::vector<std::uint8_t>(width * 2 * 4, 200)};
    std::string error;
    engine::WriteFileAtomically(path, engine::EncodeJpeg(image, 90, error));
}

// Pages 2 and 4 are videos; `skip` leaves a page out of the record.
inline std::shared_ptr<AlbumData> MakeAlbum(int skip = 0) {
    // The default skip of 0 matches no page, as numbering starts at 1. Skipping 7 leaves eleven
    // records, and page 8 is still called "8".
    auto album = std::make_shared<AlbumData>();
    album->AddUser("album-1", AlbumData::UserType::Creator).MakeCover("Lisbon", CoverColor::Black);
    album->CreateAlbumDirectory();
    const auto folder = album->GetAlbumDirectory();
    // A width of 20 lies outside the page widths 1 to 12, so the cover cannot be mistaken for a
    // page.
    WriteJpeg(album->CoverImagePath(), 20);
    for (int n = 1; n <= 12; ++n) {
        if (n == skip) continue;
        const bool video = n == 2 || n == 4;
        if (video) {
            // copy_file fails if the target exists, so one album directory can be filled only
            // once; a second album needs a fresh data folder.
            std::filesystem::copy_file(testing_support::MediaPath("landscape.mp4"),
                                       folder / fmt::format("{}.mp4", n));
        } else {
            WriteJpeg(folder / fmt::format("{}.jpg", n), n);
        }
        album->AddPage(std::to_string(n), "",
                       video ? AlbumData::PageType::Video : AlbumData::PageType::Image);
    }
    return album;
}

}  // namespace quillora::testing
