/*
 * Opens an OpenGL ES 3 context either without a window system, through EGL, or in an SDL window.
 * The two factories at the end build the object, call its Open and hand it out only if that
 * succeeded. Rendering then asks ScreenFramebuffer where to draw and calls Present when the frame
 * is done. Headless, the screen is a pair of renderbuffers made on first request; in a window it
 * is the default framebuffer. Destroying a context leaves the EGL display or SDL video running.
 */
#include "platform/engine/render/graphics_context.h"

#include <SDL2/SDL.h>

#include "platform/engine/render/gl.h"

namespace engine::render_detail {
namespace {

// eglGetError reports on the thread's latest EGL call and resets the code, so this must come
// straight after the call that failed.
std::string EglError(const char* step) {
    char code[16];
    std::snprintf(code, sizeof code, "0x%04X", static_cast<unsigned>(eglGetError()));
    return std::string(step) + " failed (EGL error " + code + ")";
}

// Surfaceless: no window system, so the screen is a framebuffer object of
// our own, remade when the screen's size changes.
class HeadlessContext final : public GraphicsContext {
  public:
    // The display stays initialised for the process: terminating it unloads
    // the driver, whose few unfreed allocations then show up in leak reports
    // without a module name to suppress them by. Destroying the context ends
    // the rasteriser's threads.
    ~HeadlessContext() override {
        // Without a context there are no GL objects to free, as when Open failed early.
        if (_context == EGL_NO_CONTEXT) return;
        // Deleting GL objects needs the context still current, so this comes before it is
        // released.
        DropScreen();
        // A context that is current is not really destroyed until it is released, so it is unbound
        // first.
        eglMakeCurrent(_display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        eglDestroyContext(_display, _context);
        eglReleaseThread();
    }

    bool Open(std::string& error) {
        // This is an extension function, so it is looked up at run time and may be absent.
        auto getPlatformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
            eglGetProcAddress("eglGetPlatformDisplayEXT"));
        if (!getPlatformDisplay) {
            error = "EGL has no eglGetPlatformDisplayEXT";
            return false;
        }
        _display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        if (_display == EGL_NO_DISPLAY) {
            error = EglError("eglGetPlatformDisplayEXT(surfaceless)");
            return false;
        }
        // Initialising a display that is already initialised is allowed, which lets a later
        // headless context reuse the one left running.
        if (!eglInitialize(_display, nullptr, nullptr)) {
            error = EglError("eglInitialize");
            return false;
        }
        // eglCreateContext makes a context for whichever API is bound on this thread, so the
        // binding comes first.
        if (!eglBindAPI(EGL_OPENGL_ES_API)) {
            error = EglError("eglBindAPI");
            return false;
        }
        const EGLint attributes[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 0,
                                     EGL_NONE};
        // No surface ever, so no config is needed (EGL_KHR_no_config_context).
        _context = eglCreateContext(_display, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, attributes);
        if (_context == EGL_NO_CONTEXT) {
            error = EglError("eglCreateContext");
            return false;
        }
        // Current without any surface: from here GL calls on this thread work, but drawing needs a
        // framebuffer object.
        if (!eglMakeCurrent(_display, EGL_NO_SURFACE, EGL_NO_SURFACE, _context)) {
            error = EglError("eglMakeCurrent");
            return false;
        }
        return true;
    }

    // Needs the context current. A new framebuffer is left bound, but an unchanged size returns
    // the existing name without binding it, so callers must bind the result themselves. Resizing
    // discards the old contents.
    unsigned ScreenFramebuffer(int width, int height) override {
        if (_framebuffer && width == _width && height == _height) return _framebuffer;
        DropScreen();
        _width = width;
        _height = height;
        // Index 0 holds colour and index 1 depth.
        glGenRenderbuffers(2, _renderbuffers);
        glBindRenderbuffer(GL_RENDERBUFFER, _renderbuffers[0]);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
        glBindRenderbuffer(GL_RENDERBUFFER, _renderbuffers[1]);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
        glGenFramebuffers(1, &_framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, _framebuffer);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                                  _renderbuffers[0]);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER,
                                  _renderbuffers[1]);
        return _framebuffer;
    }

    // There is nothing to swap; this sends the queued commands to the driver without waiting for
    // them to finish.
    void Present() override { glFlush(); }
    bool IsWindow() const override { return false; }
    // The size last passed to ScreenFramebuffer, so 0 by 0 before its first call.
    void DrawableSize(int& width, int& height) const override {
        width = _width;
        height = _height;
    }

  private:
    // A nonzero _framebuffer stands for all three objects, so resetting it alone marks them as
    // gone and makes a second call harmless.
    void DropScreen() {
        if (!_framebuffer) return;
        glDeleteFramebuffers(1, &_framebuffer);
        glDeleteRenderbuffers(2, _renderbuffers);
        _framebuffer = 0;
    }

    EGLDisplay _display = EGL_NO_DISPLAY;
    EGLContext _context = EGL_NO_CONTEXT;
    GLuint _framebuffer = 0;
    GLuint _renderbuffers[2] = {0, 0};
    int _width = 0;
    int _height = 0;
};

// A window's own framebuffer is the screen.
class WindowContext final : public GraphicsContext {
  public:
    // SDL's video stays up for the process, as the headless display does:
    // quitting it unloads the GL driver (see HeadlessContext).
    ~WindowContext() override {
        // The context goes before the window it was made for. Either may be null if Open failed
        // partway.
        if (_context) SDL_GL_DeleteContext(_context);
        if (_window) SDL_DestroyWindow(_window);
    }

    // The order matters: the hints must be set before the video driver starts, and the attributes
    // before the window is created, since they decide the pixel format it gets. On failure, what
    // was already made is left to the destructor.
    bool Open(const std::string& title, int width, int height, std::string& error) {
        // GL calls go through libGLESv2's dispatch, which follows EGL's current context.
        SDL_SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, "1");
        SDL_SetHint(SDL_HINT_OPENGL_ES_DRIVER, "1");
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            error = std::string("SDL video: ") + SDL_GetError();
            return false;
        }
        // Held for the process, so closing the window does not unload the driver.
        if (SDL_GL_LoadLibrary(nullptr) != 0) {
            error = std::string("SDL GL library: ") + SDL_GetError();
            return false;
        }
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
        _window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                   width, height, SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE);
        if (!_window) {
            error = std::string("SDL window: ") + SDL_GetError();
            return false;
        }
        // SDL also makes the new context current on this thread.
        _context = SDL_GL_CreateContext(_window);
        if (!_context) {
            error = std::string("SDL GLES 3 context: ") + SDL_GetError();
            return false;
        }
        // Present then waits for the display's refresh. The result is not checked, so a driver
        // that refuses still gets a working window.
        SDL_GL_SetSwapInterval(1);
        return true;
    }

    unsigned ScreenFramebuffer(int, int) override { return 0; }
    void Present() override { SDL_GL_SwapWindow(_window); }
    bool IsWindow() const override { return true; }
    // In pixels, which can be more than the window's nominal size on a high-density display.
    void DrawableSize(int& width, int& height) const override {
        SDL_GL_GetDrawableSize(_window, &width, &height);
    }
    // Empties SDL's event queue, dropping events other than quit. _closed is never reset, so once
    // a quit arrives every later call returns false too.
    bool PumpEvents() override {
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
            if (event.type == SDL_QUIT) _closed = true;
        }
        return !_closed;
    }

  private:
    SDL_Window* _window = nullptr;
    SDL_GLContext _context = nullptr;
    bool _closed = false;
};

}  // namespace

// If Open fails, the half-open context is destroyed here and error holds the reason.
std::unique_ptr<GraphicsContext> GraphicsContext::CreateHeadless(std::string& error) {
    auto context = std::make_unique<HeadlessContext>();
    if (!context->Open(error)) return nullptr;
    return context;
}

std::unique_ptr<GraphicsContext> GraphicsContext::CreateWindow(const std::string& title, int width,
                                                               int height, std::string& error) {
    auto context = std::make_unique<WindowContext>();
    if (!context->Open(title, width, height, error)) return nullptr;
    return context;
}

}  // namespace engine::render_detail
