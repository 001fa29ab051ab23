#pragma once
// Makes the album's page files when the preview opens: each page registered
// in the temporary album and written into its folder, one after the other,
// images by the gallery bridge and videos trimmed, with progress. A page whose
// file could not be made is named on the screen, and the creator goes back
// to replace it; the files are handed on only when all are made.
#include <memory>
#include <vector>

#include "platform/engine/behaviour.h"
#include "platform/engine/event.h"
#include "platform/engine/routine.h"
#include "platform/engine/ui/text.h"
#include "platform/engine/weak_ref.h"
#include "quillora/creation/review_gallery.h"
#include "quillora/ui/loading_icon_image.h"

namespace quillora {

class PreviewUploadView : public engine::Behaviour {
  public:
    engine::Event<> InitializationStarted;
    engine::Event<> InitializationEnded;

    void SetReviewGallery(ReviewGallery* gallery) { _reviewGallery = gallery; }
    void SetLoadingIcon(LoadingIconImage* icon) { _loadingIcon = icon; }
    void SetFailedText(engine::Text* text) { _failed = text; }

    void OnViewShowed();
    void OnViewHide();

  private:
    struct Progress {
        bool isReady = true;
        int countReady = 0;
    };
    engine::Routine MakeFiles(std::vector<AssetRef> pages);
    void SetProgress(float value) const;

    engine::WeakRef<ReviewGallery> _reviewGallery;
    engine::WeakRef<LoadingIconImage> _loadingIcon;
    engine::WeakRef<engine::Text> _failed;
    engine::RoutineHandle _maker;
};

}  // namespace quillora
