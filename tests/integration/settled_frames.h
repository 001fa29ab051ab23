#pragma once
// Frames of the app's screens in which the work of other threads (gallery
// jobs, web transfers) has landed before each frame, so a test sees its
// answer in the next one; and the screen as the user sees it, into the test
// folder to be looked at.
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "platform/engine/render/screen_capture.h"
#include "platform/engine/thread_pool.h"
#include "platform/engine/web_worker.h"
#include "tests/support/patience.h"
#include "tests/support/test_scene.h"

namespace testing_support {

inline void RunSettledFrames(const TestScene& scene, int count) {
    for (int i = 0; i < count; ++i) {
        engine::ThreadPool::Instance().WaitUntilIdle();
        engine::WebWorker::Instance().WaitUntilIdle(testing_support::Patience);
        scene.RunFrames(1);
    }
}

// Into QUILLORA_TEST_TMP/<folder>/<name>.png.
inline void ShootScreen(const TestScene& scene, const std::string& folder,
                        const std::string& name) {
    RunSettledFrames(scene, 2);
    const char* root = std::getenv("QUILLORA_TEST_TMP");
    const std::filesystem::path file =
        std::filesystem::path(root ? root : ".") / folder / (name + ".png");
    std::filesystem::create_directories(file.parent_path());
    std::string error;
    EXPECT_TRUE(engine::ScreenCapture::CaptureScreenshot(file, &error)) << error;
}

}  // namespace testing_support
