#pragma once
// The GL headers, for the renderer's own sources only: public headers stay
// free of them so that nothing above the engine depends on GL.
#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES3/gl3.h>
