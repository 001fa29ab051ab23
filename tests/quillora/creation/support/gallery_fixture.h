#pragma once
// A scene on the virtual clock with a desktop gallery folder and a fresh
// data folder. Native jobs run on the thread pool; Frame() waits for them
// before each frame, so their answers land in a fixed frame.
#include <filesystem>

#include "platform/device/desktop_gallery.h"
#include "platform/device/java_bridge.h"
#include "platform/engine/thread_pool.h"
#include "quillora/creation/gallery/gallery_plugin_android.h"
#include "tests/support/temp_data_path.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_scene.h"

namespace quillora::testing {

inline const std::filesystem::path kSampleGallery = QUILLORA_SAMPLE_GALLERY_DIR;

class GalleryFixture {
  public:
    GalleryFixture() {
        device::DesktopGallery::SetFolder(gallery.Path());
        GalleryPluginAndroid::ResetQueues();
    }
    ~GalleryFixture() {
        engine::ThreadPool::Instance().WaitUntilIdle();
        GalleryPluginAndroid::ResetQueues();
        device::java::RemoveAllClasses();
        device::DesktopGallery::SetFolder({});
    }

    // Copies a sample file into the test gallery at `relative`.
    std::filesystem::path Add(const std::filesystem::path& sample,
                              const std::filesystem::path& relative) const {
        const auto target = gallery.Path() / relative;
        std::filesystem::create_directories(target.parent_path());
        std::filesystem::copy_file(kSampleGallery / sample, target);
        return target;
    }

    void Frame() const {
        engine::ThreadPool::Instance().WaitUntilIdle();
        scene.RunFrames(1);
    }
    // Frames until `done`, at most `limit`; returns the frames run.
    template <typename F>
    int FramesUntil(F done, int limit = 600) const {
        int frames = 0;
        while (!done() && frames < limit) {
            Frame();
            ++frames;
        }
        return frames;
    }

    testing_support::TestScene scene;
    testing_support::TempDataPath data;
    testing_support::TempDir gallery;
};

}  // namespace quillora::testing
