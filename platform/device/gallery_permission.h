#pragma once
// The gallery package's read and write access to the photo library. The
// question to the user answers later, on the main thread. On the desktop the
// user grants unless told otherwise (SetGrants). Main thread only.
#include <functional>

namespace device {

class GalleryPermission {
  public:
    static bool IsGranted();
    // `answer` runs once, later, on the main thread; asking after a denial asks again.
    static void Request(std::function<void(bool granted)> answer);

    // The desktop user's answers and the granted state (tests, the demo).
    static void SetGrants(bool grants);
    static void Reset();  // not granted, grants
};

}  // namespace device
