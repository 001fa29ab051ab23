#include "tests/apps/quillora_run/x_display.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace quillora {
namespace {

Display* Of(void* display) {
    return static_cast<Display*>(display);
}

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
    if (children) XFree(children);
    return found;
}

void SendButton(Display* display, Window window, int type, int x, int y) {
    XEvent event{};
    event.xbutton.type = type;
    event.xbutton.display = display;
    event.xbutton.window = window;
    event.xbutton.root = DefaultRootWindow(display);
    event.xbutton.time = CurrentTime;
    event.xbutton.x = x;
    event.xbutton.y = y;
    event.xbutton.button = Button1;
    event.xbutton.state = type == ButtonRelease ? Button1Mask : 0;
    event.xbutton.same_screen = True;
    XSendEvent(display, window, True, type == ButtonPress ? ButtonPressMask : ButtonReleaseMask,
               &event);
}

}  // namespace

XDisplay::XDisplay(const std::string& name) : _display(XOpenDisplay(name.c_str())) {}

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
    XWarpPointer(display, None, window, 0, 0, 0, 0, x, y);
    XSync(display, False);
    SendButton(display, window, ButtonPress, x, y);
    SendButton(display, window, ButtonRelease, x, y);
    XSync(display, False);
}

}  // namespace quillora
