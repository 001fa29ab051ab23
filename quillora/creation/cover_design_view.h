#pragma once
// The cover design screen: showing it opens a new temporary album; a photo
// picked from the gallery is written straight into that album as its cover;
// the title is typed on the keyboard; white or black sets the colours; the
// Preview button writes title, colour and date into the album record. Hiding
// it resets the design, so the next book starts without cover or title.
#include <memory>
#include <string>

#include "platform/engine/behaviour.h"
#include "platform/engine/routine.h"
#include "platform/engine/ui/button.h"
#include "platform/engine/ui/image.h"
#include "platform/engine/ui/raw_image.h"
#include "platform/engine/ui/text.h"
#include "platform/engine/ui/toggle.h"
#include "platform/engine/weak_ref.h"
#include "quillora/albums/album_data.h"
#include "quillora/creation/gallery/asset_info.h"

namespace quillora {

class CoverDesignView : public engine::Behaviour {
  public:
    struct Parts {
        engine::Button* selectCoverPhoto;  // its object carries the photo's raw image
        engine::Button* preview;
        engine::Toggle* white;
        engine::Toggle* black;
        engine::Text* title;
        engine::Text* titleEditable;
        engine::Image* coverBack;
        engine::Image* cross;
    };
    void SetParts(const Parts& parts);

    void OnShowView();
    void ClickSelectPhoto();
    void ClickChangeTitle();
    void ClickPreview();
    void OnHideView();

    const std::shared_ptr<AlbumData>& AlbumTemp() const { return _albumTemp; }
    bool IsCoverSelected() const { return _isCoverSelected; }

  protected:
    void Start() override;

  private:
    void ApplyDesign(CoverColor color);
    void ShowPhotoAreaChildren(bool shown) const;
    void CoverPicked(const AssetRef& asset);
    engine::Routine LoadCover();
    engine::Routine WatchKeyboard();
    void DestroyCoverTexture();

    engine::WeakRef<engine::Button> _buttonSelectCoverPhoto;
    engine::WeakRef<engine::Button> _buttonPreview;
    engine::WeakRef<engine::Toggle> _toggleWhiteColor;
    engine::WeakRef<engine::Toggle> _toggleBlackColor;
    engine::WeakRef<engine::Text> _textTitle;
    engine::WeakRef<engine::Text> _textTitleEditable;
    engine::WeakRef<engine::Image> _coverBack;
    engine::WeakRef<engine::Image> _crosImage;
    engine::WeakRef<engine::RawImage> _rawImage;
    AssetRef _coverAsset;
    std::shared_ptr<AlbumData> _albumTemp;
    bool _isCoverSelected = false;
    // What was typed and done on the keyboard: the label's placeholder is never a title.
    std::string _typedTitle;
    engine::ScopedConnection _whiteChanged;
    engine::ScopedConnection _blackChanged;
};

}  // namespace quillora
