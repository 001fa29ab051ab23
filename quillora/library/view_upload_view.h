#pragma once
// The download screen of an album opened from the library: the registry's
// temporary album is already chosen, so the files are fetched at once.
#include "platform/engine/event.h"
#include "platform/engine/object.h"
#include "platform/engine/weak_ref.h"
#include "quillora/library/album_download_screen.h"

namespace quillora {

class ViewUploadView : public AlbumDownloadScreen {
  public:
    // Listener of the panel's OnShow.
    void OnViewShowed();

    engine::Event<> albumReady;
    engine::WeakRef<engine::Object> loadingBar;  // set in the screen design; not used here

  protected:
    void Retry() override { OnViewShowed(); }
};

}  // namespace quillora
