#pragma once
// A client of an X display that clicks the way a person's pointer does: the
// pointer moves over the window (real motion from the server) and the button
// goes down and up there. Kept apart so that Xlib's macros meet no other header.
#include <string>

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

  private:
    void* _display = nullptr;
};

}  // namespace quillora
