/*
 * Swaps the process-wide platform and gallery folder for a phone's while the object lives, and
 * puts the earlier values back in the destructor.
 */
#include "apps/quillora/desktop_phone.h"

#include "platform/device/desktop_android.h"
#include "platform/device/desktop_gallery.h"
#include "platform/device/gallery_permission.h"
#include "platform/device/java_bridge.h"
#include "platform/engine/thread_pool.h"
#include "quillora/creation/gallery/gallery_plugin_android.h"

namespace quillora {

// The initialisers read both old values before the body overwrites them; the destructor has no
// other copy.
DesktopPhone::DesktopPhone(engine::RuntimePlatform platform, const std::filesystem::path& gallery)
    : _platform(engine::Application::Platform()), _gallery(device::DesktopGallery::Folder()) {
    engine::Application::SetPlatform(platform);
    device::DesktopGallery::SetFolder(gallery);
    // Only Android gets this set-up; the destructor removes the Java classes on either platform.
    if (platform == engine::RuntimePlatform::Android) device::InstallDesktopAndroid();
    device::GalleryPermission::Reset();
}

DesktopPhone::~DesktopPhone() {
    // Gallery jobs still running answer into queues that go with this phone.
    engine::ThreadPool::Instance().WaitUntilIdle();
    GalleryPluginAndroid::ResetQueues();
    device::java::RemoveAllClasses();
    device::DesktopGallery::SetFolder(_gallery);
    engine::Application::SetPlatform(_platform);
}

}  // namespace quillora
