/*
 * Holds the screen's panel size, density and orientation in one static state and derives width and
 * height from it on each call. SetOrientation either fixes the orientation or turns on
 * autorotation, after which FollowDevice copies the device's orientation into the state where the
 * matching flag allows it.
 */
#include "platform/engine/screen.h"

#include <algorithm>

#include "platform/engine/input/input.h"

namespace engine {
namespace {

// The panel size is stored once and not swapped on rotation; current holds a real orientation,
// with autorotation kept as a separate flag.
struct ScreenState {
    int panelWidth = 1080;
    int panelHeight = 1920;
    float dpi = 420.0f;
    ScreenOrientation current = ScreenOrientation::Portrait;
    bool autoRotation = false;
    bool toPortrait = true;
    bool toPortraitUpsideDown = true;
    bool toLandscapeLeft = true;
    bool toLandscapeRight = true;
};

ScreenState& State() {
    static ScreenState state;
    return state;
}

bool IsLandscape(ScreenOrientation orientation) {
    return orientation == ScreenOrientation::LandscapeLeft ||
           orientation == ScreenOrientation::LandscapeRight;
}

}  // namespace

// Takes the longer side in landscape and the shorter one otherwise: a 1080 by 1920 panel is 1920
// wide in landscape and 1080 in portrait. The order in which SetPanel got the two sides therefore
// makes no difference.
int Screen::Width() {
    const auto& s = State();
    return IsLandscape(s.current) ? std::max(s.panelWidth, s.panelHeight)
                                  : std::min(s.panelWidth, s.panelHeight);
}

int Screen::Height() {
    const auto& s = State();
    return IsLandscape(s.current) ? std::min(s.panelWidth, s.panelHeight)
                                  : std::max(s.panelWidth, s.panelHeight);
}

float Screen::Dpi() {
    return State().dpi;
}

ScreenOrientation Screen::Orientation() {
    return State().current;
}

void Screen::SetOrientation(ScreenOrientation orientation) {
    auto& s = State();
    // Must be set before FollowDevice, which returns at once while it is false. If the device's
    // orientation is unknown or not allowed, current keeps its earlier value.
    s.autoRotation = orientation == ScreenOrientation::AutoRotation;
    if (s.autoRotation) {
        FollowDevice();
    } else {
        s.current = orientation;
    }
}

bool Screen::IsAutoRotating() {
    return State().autoRotation;
}

bool Screen::AutorotateToPortrait() {
    return State().toPortrait;
}
bool Screen::AutorotateToPortraitUpsideDown() {
    return State().toPortraitUpsideDown;
}
bool Screen::AutorotateToLandscapeLeft() {
    return State().toLandscapeLeft;
}
bool Screen::AutorotateToLandscapeRight() {
    return State().toLandscapeRight;
}
// The four setters change only the flag. The screen stays as it is, even in an orientation just
// disallowed, until FollowDevice next finds an allowed one.
void Screen::SetAutorotateToPortrait(bool allowed) {
    State().toPortrait = allowed;
}
void Screen::SetAutorotateToPortraitUpsideDown(bool allowed) {
    State().toPortraitUpsideDown = allowed;
}
void Screen::SetAutorotateToLandscapeLeft(bool allowed) {
    State().toLandscapeLeft = allowed;
}
void Screen::SetAutorotateToLandscapeRight(bool allowed) {
    State().toLandscapeRight = allowed;
}

void Screen::SetPanel(int portraitWidth, int portraitHeight, float dpi) {
    auto& s = State();
    // Zero or negative sizes become 1, so Width and Height are at least 1; the density is stored
    // unchecked.
    s.panelWidth = std::max(1, portraitWidth);
    s.panelHeight = std::max(1, portraitHeight);
    s.dpi = dpi;
}

void Screen::Reset() {
    State() = ScreenState{};
}

void Screen::FollowDevice() {
    auto& s = State();
    if (!s.autoRotation) return;
    // Face up, face down and unknown leave the screen as it is.
    switch (Input::DeviceOrientation()) {
        case DeviceOrientation::Portrait:
            // A disallowed orientation has no fallback: with toPortrait false, a landscape screen
            // stays landscape when the device is turned upright.
            if (s.toPortrait) s.current = ScreenOrientation::Portrait;
            break;
        case DeviceOrientation::PortraitUpsideDown:
            if (s.toPortraitUpsideDown) s.current = ScreenOrientation::PortraitUpsideDown;
            break;
        case DeviceOrientation::LandscapeLeft:
            if (s.toLandscapeLeft) s.current = ScreenOrientation::LandscapeLeft;
            break;
        case DeviceOrientation::LandscapeRight:
            if (s.toLandscapeRight) s.current = ScreenOrientation::LandscapeRight;
            break;
        default:
            break;
    }
}

}  // namespace engine
