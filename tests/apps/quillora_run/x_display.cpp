/*
 * Drives another program's windows over one X connection and reads back what they show. The
 * connection is opened in the constructor, held as an untyped pointer that Of casts back, and
 * closed in the destructor. FindWindow supplies the window id that the other calls take. Pointer
 * moves are real warps made by the server, while buttons and keys are synthetic events sent
 * straight to the window, with XSync after the steps so that the server has processed one before
 * the next begins.
 */
#include "tests/apps/quillora_run/x_display.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdint>

namespace quillora {
namespace {

Display* Of(void* display) {
    return static_cast<Display*>(display);
}

// Searches depth first and tests a window before its children, so the first exact match in that
// order wins. 0 means either that nothing matched or that the tree could not be read, for example
// because a window vanished during the walk.
Window FindBelow(Display* display, Window parent, const std::string& title) {
    char* name = nullptr;
    if (XFetchName(display, parent, &name) && name) {
        const bool found = title == name;
        XFree(name);
        if (found) return parent;
    }
    Window root = 0;
    Window up = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, parent, &root, &up, &children, &count)) return 0;
    Window found = 0;
    for (unsigned i = 0; i < count && !found; ++i) found = FindBelow(display, children[i], title);
    // Xlib allocates the child list and leaves it null for a window without children.
    if (children) XFree(children);
    return found;
}

void SendButton(Display* display, Window window, int type, int x, int y,
                unsigned button = Button1) {
    XEvent event{};
    event.xbutton.type = type;
    event.xbutton.display = display;
    event.xbutton.window = window;
    event.xbutton.root = DefaultRootWindow(display);
    event.xbutton.time = CurrentTime;
    event.xbutton.x = x;
    event.xbutton.y = y;
    event.xbutton.button = button;
    // X reports the buttons held just before the event, so a press carries none and a release
    // carries its own. Button3 gives Button1Mask << 2, which is 256 << 2 = 1024, the value of
    // Button3Mask.
    event.xbutton.state = type == ButtonRelease ? (Button1Mask << (button - Button1)) : 0;
    event.xbutton.same_screen = True;
    XSendEvent(display, window, True, type == ButtonPress ? ButtonPressMask : ButtonReleaseMask,
               &event);
}

// The bits of `mask` in `pixel` as 0..255.
std::uint8_t Channel(unsigned long pixel, unsigned long mask) {
    // A zero mask has no set bit, so the loop below would never find one to stop at.
    if (mask == 0) return 0;
    int shift = 0;
    while (!((mask >> shift) & 1)) ++shift;
    const unsigned long top = mask >> shift;
    // Scales by the channel's own width: with mask 0xF800 the shift is 11 and top is 31, so a raw
    // 31 becomes 255 and a raw 16 becomes 131.
    return static_cast<std::uint8_t>(((pixel & mask) >> shift) * 255 / top);
}

// Xlib's own handler ends the process; a failed request shows as a failed result instead.
int IgnoreError(Display*, XErrorEvent*) {
    return 0;
}

}  // namespace

XDisplay::XDisplay(const std::string& name) : _display(XOpenDisplay(name.c_str())) {
    // Xlib keeps one error handler per process, so this also covers any other display connection
    // the process has.
    XSetErrorHandler(IgnoreError);
}

XDisplay::~XDisplay() {
    if (_display) XCloseDisplay(Of(_display));
}

unsigned long XDisplay::FindWindow(const std::string& title) const {
    return FindBelow(Of(_display), DefaultRootWindow(Of(_display)), title);
}

bool XDisplay::Size(unsigned long window, int& width, int& height) const {
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(Of(_display), window, &attributes)) return false;
    width = attributes.width;
    height = attributes.height;
    return true;
}

void XDisplay::Click(unsigned long window, int x, int y) const {
    Display* display = Of(_display);
    // With no source window the move is unconditional, and x and y count from the target window's
    // corner.
    XWarpPointer(display, None, window, 0, 0, 0, 0, x, y);
    XSync(display, False);
    SendButton(display, window, ButtonPress, x, y);
    SendButton(display, window, ButtonRelease, x, y);
    XSync(display, False);
}

void XDisplay::RightDrag(unsigned long window, int fromX, int fromY, int toX, int toY) const {
    Display* display = Of(_display);
    XWarpPointer(display, None, window, 0, 0, 0, 0, fromX, fromY);
    XSync(display, False);
    SendButton(display, window, ButtonPress, fromX, fromY, Button3);
    XSync(display, False);
    // This move falls between press and release, so the window gets its motion while it believes
    // the button is down. The synthetic press does not change the server's own button state.
    XWarpPointer(display, None, window, 0, 0, 0, 0, toX, toY);
    XSync(display, False);
    SendButton(display, window, ButtonRelease, toX, toY, Button3);
    XSync(display, False);
}

void XDisplay::Key(unsigned long window, const std::string& key, bool down) const {
    Display* display = Of(_display);
    XEvent event{};
    event.xkey.type = down ? KeyPress : KeyRelease;
    event.xkey.display = display;
    event.xkey.window = window;
    event.xkey.root = DefaultRootWindow(display);
    event.xkey.time = CurrentTime;
    // A name X does not know becomes NoSymbol, which maps to keycode 0.
    event.xkey.keycode = XKeysymToKeycode(display, XStringToKeysym(key.c_str()));
    event.xkey.same_screen = True;
    XSendEvent(display, window, True, down ? KeyPressMask : KeyReleaseMask, &event);
    XSync(display, False);
}

engine::PixelImage XDisplay::Capture(unsigned long window) const {
    Display* display = Of(_display);
    engine::PixelImage image;
    int width = 0;
    int height = 0;
    if (!Size(window, width, height)) return image;
    // The request fails when the window is not viewable, for instance while unmapped; the
    // installed handler lets that come back as null.
    XImage* shown = XGetImage(display, window, 0, 0, static_cast<unsigned>(width),
                              static_cast<unsigned>(height), AllPlanes, ZPixmap);
    if (!shown) return image;
    image.width = width;
    image.height = height;
    // Four bytes per pixel, red, green, blue and an opaque alpha, in rows from the top down.
    image.pixels.reserve(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const unsigned long pixel = XGetPixel(shown, x, y);
            image.pixels.push_back(Channel(pixel, shown->red_mask));
            image.pixels.push_back(Channel(pixel, shown->green_mask));
            image.pixels.push_back(Channel(pixel, shown->blue_mask));
            image.pixels.push_back(255);
        }
    }
    XDestroyImage(shown);
    return image;
}

}  // namespace quillora
