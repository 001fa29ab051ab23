/*
 * Applies one UIView operation to the three screens through ForEach, which holds them weakly and
 * passes over any that is gone or was not set. The variants differ in whether a direction is given
 * and in when the screen's object is switched on or off.
 */
#include "quillora/creation/view_create_album.h"

#include "platform/engine/object.h"

namespace quillora {

void ViewCreateAlbum::SetViews(UIView* selectMemory, UIView* pageReview, UIView* coverDesign) {
    _selectMemory = selectMemory;
    _pageReview = pageReview;
    _coverDesign = coverDesign;
}

template <typename Apply>
void ViewCreateAlbum::ForEach(Apply apply) const {
    // The list holds addresses of the members, so the weak references are not copied, and its
    // order is the order in which the screens are handled.
    for (const auto* screen : {&_selectMemory, &_pageReview, &_coverDesign}) {
        if (auto* view = screen->Lock()) apply(*view);
    }
}

void ViewCreateAlbum::ShowAllView() {
    ForEach([](UIView& view) {
        view.SetActiveObject(true);
        view.ShowView(UIView::Action{});
    });
}

void ViewCreateAlbum::HideAllView() {
    ForEach([](UIView& view) { view.HideView([] {}); });
}

void ViewCreateAlbum::ShowAllViewInstantly() {
    ForEach([](UIView& view) {
        view.SetActiveObject(true);
        view.ShowViewInstantly();
    });
}

void ViewCreateAlbum::HideAllViewInstantly() {
    ForEach([](UIView& view) {
        view.SetActiveObject(true);
        view.HideViewInstantly();
    });
}

void ViewCreateAlbum::EnableAllView() {
    ForEach([](UIView& view) {
        view.SetActiveObject(true);
        view.ShowView(MoveDirection::Left);
    });
}

void ViewCreateAlbum::DisableAllView() {
    ForEach([](UIView& view) {
        // The object is switched off in the callback, not right after the call, since an inactive
        // object could not be seen moving out. The weak reference covers a screen destroyed
        // meanwhile.
        view.HideView(MoveDirection::Left, [screen = engine::WeakRef<UIView>(&view)] {
            if (auto* slid = screen.Lock()) slid->SetActiveObject(false);
        });
    });
}

void ViewCreateAlbum::EnableAllViewInstantly() {
    ForEach([](UIView& view) {
        view.SetActiveObject(true);
        view.ShowViewInstantly(MoveDirection::Right);
    });
}

void ViewCreateAlbum::DisableAllViewInstantly() {
    ForEach([](UIView& view) {
        // There is no movement to wait for here, so the callback is empty and the object is
        // switched off directly afterwards.
        view.HideViewInstantly(MoveDirection::Left, [] {});
        view.SetActiveObject(false);
    });
}

}  // namespace quillora
