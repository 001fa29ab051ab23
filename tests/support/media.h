#pragma once
// The small videos the build makes for tests (tests/support/test_media.cmake),
// and frames that let the decode threads keep up with the virtual clock.
#include <functional>
#include <string>

#include "tests/support/test_scene.h"

namespace testing_support {

inline std::string MediaPath(const std::string& name) {
    return std::string(QUILLORA_TEST_MEDIA_DIR) + "/" + name;
}

// RunUntil, waiting before each frame until every video player's decoder has
// its queue full (or reached the end) and file reads have answered, so what
// is shown depends on frame time only, not on how fast this machine decodes.
int RunDecodedUntil(const TestScene& scene, const std::function<bool()>& condition, int maxFrames);

}  // namespace testing_support
