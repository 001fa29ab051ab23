#pragma once
// "LoadDeeplink", the download screen of a shared album: the book's "Title"
// and "Cover" (once its record and cover are in), the progress bar
// "Progress" (its fill "Progress/Fill"), "Offline", the ready button "Ready"
// (shown once the files are in), "Back" (always), and for a missing or failed
// album "NotAvailable", "Failed" and "TryAgain". Over it, "NotSupported" (its
// text "Text" and its "Back") for an album that needs a newer app. The
// start-up flow's received links and the tutorial's demo book open it.
#include "platform/engine/object.h"
#include "quillora/app/master_view.h"
#include "quillora/library/view_load_deeplink.h"
#include "quillora/library/view_upload_view.h"

namespace quillora::scenes {

// Full width of the progress bar, in canvas units.
inline constexpr float kProgressWidth = 700.0f;

ViewLoadDeeplink* BuildLoadDeeplink(engine::Object* root, MasterView* startup);

// "OpenBook", the download screen of a book opened from the library: "Title",
// "Cover", "Progress" (its fill "Progress/Fill"), "Failed" with "TryAgain",
// "Back", and "NotSupported" as above. Showing it fetches the files of the
// temporary album.
ViewUploadView* BuildOpenBook(engine::Object* root);

}  // namespace quillora::scenes
