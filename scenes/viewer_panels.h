#pragma once
// The viewer's screens: "ARView", the AR screen over the camera feed (the
// hints "PointAt" and "Tap", the swipe strip "Swipe" along the bottom that
// turns pages, and "Close", "Back", "Record" with its progress ring and the
// children "Record/Start" and "Record/Stop", "Share"), and "SaveShare", the
// preview of a finished recording ("Video", "SaveShare", "Close"). The
// download screen's ready button opens the AR screen for a signed-in user and the account
// screens otherwise, except for the tutorial's demo book, which anyone may look at; a
// finished recording opens the preview.
#include "platform/engine/object.h"
#include "quillora/accounts/view_account_manager.h"
#include "quillora/app/master_view.h"
#include "quillora/ar/ar_view.h"
#include "quillora/library/view_load_deeplink.h"
#include "quillora/library/view_upload_view.h"
#include "quillora/recording/view_save_share.h"

namespace quillora::scenes {

struct ViewerScreens {
    ARView* arView;
    ViewSaveShare* saveShare;
};

// A book opened from the library goes from its download screen `openBook`
// straight to the AR screen once its files are in.
ViewerScreens BuildViewer(engine::Object* root, ViewAccountManager* accounts,
                          ViewLoadDeeplink* download, ViewUploadView* openBook,
                          const MasterView* startup);

}  // namespace quillora::scenes
