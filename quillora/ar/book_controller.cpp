/*
 * Fills, places and turns a single book through the components found on and below its object.
 * Awake collects the page items in hierarchy order, and that order alone ties an album page to the
 * item that shows it. Showing, hiding and turning are passed to the BookAnimationController on the
 * same object, which also answers IsVisible.
 */
#include "quillora/ar/book_controller.h"

#include <fmt/format.h>
#include <cmath>
#include <glm/gtc/constants.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/engine/debug.h"
#include "platform/engine/render/camera.h"
#include "platform/engine/transform.h"
#include "quillora/ar/book_animation_controller.h"
#include "quillora/ar/cover_item.h"
#include "quillora/ar/page_item.h"

namespace quillora {
namespace {

// Descendants in hierarchy order, inactive ones too: a hidden book still has its pages.
template <typename T>
void CollectBelow(engine::Transform* at, std::vector<engine::WeakRef<T>>& out) {
    // A child's own components go in before those of its descendants; the object the search starts
    // from is not searched itself.
    for (int i = 0; i < at->ChildCount(); ++i) {
        engine::Transform* child = at->GetChild(i);
        for (T* found : child->GetObject()->GetComponents<T>()) out.emplace_back(found);
        CollectBelow(child, out);
    }
}

}  // namespace

void BookController::Awake() {
    _animController = GetComponent<BookAnimationController>();
    CollectBelow(GetTransform(), _pageItemArray);
    std::vector<engine::WeakRef<CoverItem>> covers;
    CollectBelow(GetTransform(), covers);
    if (!covers.empty()) _coverItem = covers.front();
}

bool BookController::IsVisible() const {
    const BookAnimationController* animation = _animController.Lock();
    return animation && animation->isActive();
}

// The album must not be null, as its pages are read without a check; both ARView and BookManager
// test it before they call.
void BookController::UpdateData(const std::shared_ptr<AlbumData>& album) {
    if (auto* cover = _coverItem.Lock()) cover->UpdateData(album);
    // Album pages count from 1 and items from 0, so i = 0 puts page 1 into item 0 and i = 11 puts
    // page 12 into item 11. A book with 8 items logs pages 9 to 12 and passes over them.
    for (int i = 0; i < 12; ++i) {
        const auto page = album->GetPage(i + 1);
        PageItem* item =
            i < static_cast<int>(_pageItemArray.size()) ? _pageItemArray[i].Lock() : nullptr;
        if (page && item) {
            item->UpdateData(this, album, page->type, i + 1);
        } else {
            engine::Debug::Log(
                fmt::format("ArView: page[{0}] == null || i < _pageItemArray.Length", i + 1));
            // Emptied rather than left with what it showed of another album.
            if (item) {
                item->ResetData();
                item->ShowUnavailable();
            }
        }
    }
}

void BookController::SetActive(bool enable) {
    BookAnimationController* animation = _animController.Lock();
    if (!animation) return;
    if (enable) {
        animation->PlayShowAnimation();
    } else {
        animation->PlayHideAnimation();
    }
}

void BookController::OpenAtPageOf(const BookController& other) {
    BookAnimationController* mine = _animController.Lock();
    const BookAnimationController* theirs = other._animController.Lock();
    if (mine && theirs) mine->RestAt(theirs->RestingState());
}

void BookController::UpdatePose(const ar::Pose& hitPose) {
    engine::Transform* root = GetTransform();
    root->SetPosition(hitPose.position);
    const engine::Camera* camera = engine::Camera::Main();
    // Without a main camera the book still moves to the new position and keeps the rotation it
    // had.
    if (!camera) return;
    // Only the heading towards the camera counts, so the book never tilts
    // however high the phone is held; the model faces its -z, hence the half turn.
    const glm::vec3 toCamera = camera->GetTransform()->Position() - hitPose.position;
    // For a camera straight along +z, atan2(0, 1) is 0 and the yaw is pi, which brings the -z face
    // round to +z. Along +x it is pi/2 + pi, and the face points to +x.
    const float yaw = std::atan2(toCamera.x, toCamera.z) + glm::pi<float>();
    root->SetRotation(glm::angleAxis(yaw, glm::vec3(0.0f, 1.0f, 0.0f)));
}

void BookController::OnPlayAnimtion(DraggedDirection dir) {
    if (auto* animation = _animController.Lock()) animation->Play(dir);
    if (_pageItemArray.empty()) {
        engine::Debug::Log("BookController, pageItemArray is empty");
        return;
    }
    // Reached for a direction of None too, which turns no page but still stops the videos.
    StopAllVideo();
}

void BookController::StopAllVideo() {
    for (const auto& reference : _pageItemArray) {
        if (auto* item = reference.Lock()) item->StopVideoPlayer();
    }
}

void BookController::SetActiveItems(bool enable) {
    for (const auto& reference : _pageItemArray) {
        if (auto* item = reference.Lock()) item->GetObject()->SetActive(enable);
    }
}

}  // namespace quillora
