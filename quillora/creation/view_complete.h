#pragma once
// The completion screen: uploads the temporary album's cover and twelve pages
// one after the other with progress, then asks for the short link, writes the
// album record, adds the album to the user's list and reports the creation.
// Share then offers the link with the invitation text; the link is shown
// under the all-done text, so the user sees what they share.
#include <functional>
#include <memory>

#include "platform/engine/behaviour.h"
#include "platform/engine/routine.h"
#include "platform/engine/ui/button.h"
#include "platform/engine/ui/text.h"
#include "platform/engine/weak_ref.h"
#include "quillora/albums/album_data.h"
#include "quillora/creation/album_share.h"
#include "quillora/ui/loading_icon_image.h"

namespace quillora {

class ViewComplete : public engine::Behaviour {
  public:
    static constexpr const char* _shareText = kAlbumInvitationText;

    void SetParts(LoadingIconImage* loadingIcon, engine::Button* back, engine::Button* share,
                  engine::Text* allDone, engine::Text* link);

    void OnShowView();
    void OnHideView();
    void OnButtonShare();
    void UploadMedia(std::function<void()> callback);
    void UploadAlbumToDatabase();

  protected:
    void Start() override;

  private:
    struct Upload {
        std::shared_ptr<AlbumData> album;
        bool isReady = false;
        float bytesTransferred = 0;  // the count of answered uploads
        float maxSize = 13;
    };
    engine::Routine UploadAll(std::function<void()> callback);
    void Answered(Upload& upload) const;
    void SetLocked(bool locked) const;

    engine::WeakRef<LoadingIconImage> _loadingIcon;
    engine::WeakRef<engine::Button> _backButton;
    engine::WeakRef<engine::Button> _shareButton;
    engine::WeakRef<engine::Text> _textAllDone;
    engine::WeakRef<engine::Text> _textLink;
};

}  // namespace quillora
