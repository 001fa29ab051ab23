/*
 * Starts loading as the panel shows and raises albumReady from the callback, where a
 * std::exception is logged instead of passed on.
 */
#include "quillora/library/view_upload_view.h"

#include <exception>

#include "platform/engine/debug.h"

namespace quillora {

void ViewUploadView::OnViewShowed() {
    StartLoading([this] {
        try {
            RaiseReady(albumReady);
        } catch (const std::exception&) {
            engine::Debug::LogError("ViewUploadView LoadAlbumFiles callbakc error");
        }
    });
}

}  // namespace quillora
