#pragma once
// The album creation screens: the memory selection ("SelectMemory": the album
// list "SelectMemory/Lists/Albums" and the opened album's thumbnails
// "SelectMemory/Lists/Photos", the counters "Count" and "CountKinds", "Next"
// and "Back").
#include "platform/engine/object.h"
#include "quillora/creation/ui_gallery_controller.h"
#include "quillora/ui/ui_view.h"

namespace quillora::scenes {

struct SelectMemoryScreen {
    UIView* view;
    UIGalleryController* controller;
};

// Back raises the controller's returnBack; the caller wires it and goNext.
SelectMemoryScreen BuildSelectMemory(engine::Object* root);

}  // namespace quillora::scenes
