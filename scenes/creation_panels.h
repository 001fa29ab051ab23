#pragma once
// The album creation screens: the memory selection ("SelectMemory": the album
// list "SelectMemory/Lists/Albums" and the opened album's thumbnails
// "SelectMemory/Lists/Photos", the counters "Count" and "CountKinds", "Next"
// and "Back").
#include "platform/engine/object.h"
#include "quillora/creation/cover_design_view.h"
#include "quillora/creation/preview_upload_view.h"
#include "quillora/creation/review_gallery.h"
#include "quillora/creation/select_photo_view.h"
#include "quillora/creation/ui_gallery_controller.h"
#include "quillora/creation/view_complete.h"
#include "quillora/creation/view_create_album.h"
#include "quillora/creation/view_share_album.h"
#include "quillora/ui/ui_button.h"
#include "quillora/ui/ui_view.h"

namespace quillora::scenes {

struct SelectMemoryScreen {
    UIView* view;
    UIGalleryController* controller;
};

// Back raises the controller's returnBack; the caller wires it and goNext.
SelectMemoryScreen BuildSelectMemory(engine::Object* root);

struct PageReviewScreen {
    UIView* view;
    ReviewGallery* gallery;
    UIButton* next;
    UIButton* back;
};

// Showing fills the pages from the memory selection; hiding empties them.
PageReviewScreen BuildPageReview(engine::Object* root);

// The single-pick panel the cover design asks for a photo: the gallery's
// albums and photos (no videos); a tap on a photo hands it over.
SelectPhotoView* BuildSelectPhoto(engine::Object* root);

struct CoverDesignScreen {
    UIView* view;
    CoverDesignView* design;
    UIButton* preview;
    UIButton* back;
};

// "CoverDesign": "Cover" with "Photo" (tap: choose a photo; its child "Hint"),
// "Cross" and "TitleEditable" (tap: the keyboard), "White" and "Black",
// "Preview", "Back". Showing it opens a new album.
CoverDesignScreen BuildCoverDesign(engine::Object* root);

struct PreviewScreen {
    UIView* view;
    PreviewUploadView* files;
    UIButton* back;
};

// "Preview": showing it makes the album's page files from `gallery`'s pages,
// with the bar "Progress"; "Failed" names the pages it could not make, and
// "Back" returns to the page review.
PreviewScreen BuildPreview(engine::Object* root, ReviewGallery* gallery);

struct CompleteScreen {
    UIView* view;
    ViewComplete* complete;
    UIButton* back;
    UIButton* replacePage;
};

// "Complete": showing it uploads and publishes the album ("Progress"), then
// shows "AllDone" and frees "Share" and "Back"; hiding it hands the album to
// the user's list. A failure shows "Failed" with "TryAgain", or with
// "ReplacePage" when a page file is missing.
CompleteScreen BuildComplete(engine::Object* root);

// "ShareAlbum": the invitation with "Share" (shares the temporary album and
// links it to the user, after a sign-in if needed) and "Close".
ViewShareAlbum* BuildShareAlbum(engine::Object* root);

// On the root: moves the three creation screens together.
ViewCreateAlbum* BuildCreateAlbum(engine::Object* root, const SelectMemoryScreen& selectMemory,
                                  const PageReviewScreen& pageReview,
                                  const CoverDesignScreen& coverDesign);

}  // namespace quillora::scenes
