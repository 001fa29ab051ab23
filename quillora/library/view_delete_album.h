#pragma once
// The delete confirmation. A confirmed delete takes the album off the user's
// list in the cloud, removes the record and the stored files when the user
// created it, removes its tile and deletes the local album folder.
#include "platform/engine/behaviour.h"
#include "platform/engine/weak_ref.h"
#include "quillora/library/library_preview_item.h"

namespace quillora {

class ViewDeleteAlbum : public engine::Behaviour {
  public:
    static void RemoveAlbum(LibraryPreviewItem* toDelete) { _toDelete = toDelete; }
    void OnButtonYes();

  private:
    static engine::WeakRef<LibraryPreviewItem> _toDelete;
};

}  // namespace quillora
