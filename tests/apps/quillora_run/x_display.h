#pragma once
// A client of an X display that clicks the way a person's pointer does: the
// pointer moves over the window (real motion from the server) and the button
// goes down and up there; it presses keys over the window and reads what the
// window shows. Kept apart so that Xlib's macros meet no other header.
#include <string>

#include "platform/engine/image_codec.h"

namespace quillora {

class XDisplay {
  public:
    explicit XDisplay(const std::string& name);  // ":5"
    ~XDisplay();
    XDisplay(const XDisplay&) = delete;
    XDisplay& operator=(const XDisplay&) = delete;

    bool IsOpen() const { return _display != nullptr; }
    // The window titled `title`, 0 when there is none.
    unsigned long FindWindow(const std::string& title) const;
    // Window size in pixels; false when the window is gone.
    bool Size(unsigned long window, int& width, int& height) const;
    // Clicks the left button at (x, y) of `window`, origin top-left.
    void Click(unsigned long window, int x, int y) const;
    // Drags with the right button from one point of `window` to another.
    void RightDrag(unsigned long window, int fromX, int fromY, int toX, int toY) const;
    // Presses or releases the key named `key` as X names it ("w", "Left").
    void Key(unsigned long window, const std::string& key, bool down) const;
    // What the window shows; an empty image when it is gone.
    engine::PixelImage Capture(unsigned long window) const;

  private:
    void* _display = nullptr;
};

}  // namespace quillora
