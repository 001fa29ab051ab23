#pragma once
// The device's screen: its size in pixels in the current orientation, its
// density, and the orientation the app asks for. The device profile (or a
// test) sets the panel's size once; asking for a landscape orientation turns
// the screen, so Width() and Height() swap. With AutoRotation the screen
// follows the device's orientation (Input::DeviceOrientation) among the
// allowed ones, checked once per frame when input is sampled.
namespace engine {

enum class ScreenOrientation {
    Portrait,
    PortraitUpsideDown,
    LandscapeLeft,
    LandscapeRight,
    AutoRotation
};

class Screen {
  public:
    static int Width();
    static int Height();
    static float Dpi();

    // The orientation the screen is in (never AutoRotation).
    static ScreenOrientation Orientation();
    // A fixed orientation turns the screen at once; AutoRotation starts following the device.
    static void SetOrientation(ScreenOrientation orientation);
    static bool IsAutoRotating();

    static bool AutorotateToPortrait();
    static bool AutorotateToPortraitUpsideDown();
    static bool AutorotateToLandscapeLeft();
    static bool AutorotateToLandscapeRight();
    static void SetAutorotateToPortrait(bool allowed);
    static void SetAutorotateToPortraitUpsideDown(bool allowed);
    static void SetAutorotateToLandscapeLeft(bool allowed);
    static void SetAutorotateToLandscapeRight(bool allowed);

    // Device profile: the panel's size held upright, and its density.
    static void SetPanel(int portraitWidth, int portraitHeight, float dpi);

    // Back to the default panel (1080 x 1920 at 420 dpi), portrait, autorotation off.
    static void Reset();

  private:
    friend class Input;
    static void FollowDevice();
};

}  // namespace engine
