#pragma once
// Counts the picked photos and videos, shows the counters and lets Next be
// pressed exactly at twelve. The picked items are kept by id in slots: a new
// id takes the slot freed most recently, so the list keeps the order of
// picking until something is un-picked.
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/engine/behaviour.h"
#include "platform/engine/ui/button.h"
#include "platform/engine/ui/text.h"
#include "platform/engine/weak_ref.h"
#include "quillora/creation/gallery/asset_info.h"

namespace quillora {

class MemorieValueUpdater : public engine::Behaviour {
  public:
    static constexpr int kAlbumSize = 12;

    int selectedPhotoCount = 0;
    int selectedVideoCount = 0;
    int selectedCount() const { return selectedPhotoCount + selectedVideoCount; }

    void SetLabels(engine::Text* countSelected, engine::Text* countImagesVideos) {
        _textCountSelected = countSelected;
        _textCountSelectedImagesVides = countImagesVideos;
    }
    void SetNextButton(engine::Button* next) { _nextButton = next; }

    void Initialize();
    void OnSlectedCountChanged(const AssetRef& asset, int count);
    std::vector<AssetRef> GetSelectedAssets() const;
    // The page a picked item will make (its slot, from 1); 0 when not picked.
    int PageNumberOf(const std::string& id) const;

  protected:
    void Start() override;

  private:
    void Show();
    void Put(const AssetRef& asset);
    void Remove(const std::string& id);

    engine::WeakRef<engine::Text> _textCountSelected;
    engine::WeakRef<engine::Text> _textCountSelectedImagesVides;
    engine::WeakRef<engine::Button> _nextButton;
    std::vector<std::optional<std::pair<std::string, AssetRef>>> _slots;
    std::vector<std::size_t> _freeSlots;  // most recently freed last
};

}  // namespace quillora
