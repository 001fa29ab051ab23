#pragma once
// The library ("Library": a scrolling grid of tiles, each with "Cover",
// "CustomCover", "CoverText", "Name", "Spinner" and the buttons "View",
// "Share", "Delete"; "Back") and the delete confirmation ("DeleteAlbum":
// "Yes", "No"). No puts the album back into the list.
#include "platform/engine/object.h"
#include "quillora/library/my_library_grid.h"
#include "quillora/ui/ui_view.h"

namespace quillora::scenes {

struct LibraryScreen {
    UIView* view;
    MyLibraryGrid* grid;
};

LibraryScreen BuildLibrary(engine::Object* root);

}  // namespace quillora::scenes
