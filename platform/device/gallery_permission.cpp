/*
 * Keeps the gallery permission in process-wide flags and answers requests through the main-thread
 * queue, using the setting in force when the answer runs.
 */
#include "platform/device/gallery_permission.h"

#include "platform/engine/main_thread_queue.h"

namespace device {
namespace {

bool gGranted = false;
bool gGrants = true;

}  // namespace

bool GalleryPermission::IsGranted() {
    return gGranted;
}

void GalleryPermission::Request(std::function<void(bool granted)> answer) {
    engine::MainThreadQueue::Instance().Post([answer = std::move(answer)] {
        gGranted = gGrants;
        if (answer) answer(gGranted);
    });
}

void GalleryPermission::SetGrants(bool grants) {
    gGrants = grants;
}

// Requests still in the queue will also see these values.
void GalleryPermission::Reset() {
    gGranted = false;
    gGrants = true;
}

}  // namespace device
