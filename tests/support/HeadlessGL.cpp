// Headless Mesa context: see HeadlessGL.h.
#include "tests/support/HeadlessGL.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/gl.h>

#include <cstring>

// Each step needs the one before it. A failure stores a reason in error_ and returns before ok_ is
// set to true. Each handle goes into its member as soon as it is obtained, so the destructor can
// release a context that was only partly built.
HeadlessGL::HeadlessGL(int width, int height) : width_(width), height_(height)
{
    auto getPlatformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
        eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (!getPlatformDisplay) {
        error_ = "eglGetPlatformDisplayEXT missing";
        return;
    }
    EGLDisplay dpy = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (dpy == EGL_NO_DISPLAY || !eglInitialize(dpy, nullptr, nullptr)) {
        error_ = "no surfaceless EGL display";
        return;
    }
    display_ = dpy;
    // The bound API decides what eglCreateContext makes, and EGL starts with OpenGL ES bound, so
    // this must come before the context is created.
    if (!eglBindAPI(EGL_OPENGL_API)) {
        error_ = "desktop GL API not available";
        return;
    }
    const EGLint configAttribs[] = {
        EGL_SURFACE_TYPE, EGL_PBUFFER_BIT,
        EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT,
        EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8,
        EGL_DEPTH_SIZE, 24, EGL_STENCIL_SIZE, 8,
        EGL_NONE};
    EGLConfig config;
    EGLint count = 0;
    if (!eglChooseConfig(dpy, configAttribs, &config, 1, &count) || count < 1) {
        error_ = "no pbuffer config";
        return;
    }
    const EGLint pbufferAttribs[] = {EGL_WIDTH, width, EGL_HEIGHT, height, EGL_NONE};
    EGLSurface surf = eglCreatePbufferSurface(dpy, config, pbufferAttribs);
    if (surf == EGL_NO_SURFACE) {
        error_ = "no pbuffer";
        return;
    }
    surface_ = surf;
    // The compatibility profile keeps the fixed-function calls, such as feedback mode and
    // lighting, that a core profile drops.
    const EGLint contextAttribs[] = {
        EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_COMPATIBILITY_PROFILE_BIT,
        EGL_NONE};
    EGLContext ctx = eglCreateContext(dpy, config, EGL_NO_CONTEXT, contextAttribs);
    if (ctx == EGL_NO_CONTEXT) {
        error_ = "no compatibility context";
        return;
    }
    context_ = ctx;
    if (!eglMakeCurrent(dpy, surf, surf, ctx)) {
        error_ = "cannot make the context current";
        return;
    }
    ok_ = true;
}

HeadlessGL::~HeadlessGL()
{
    if (!display_)
        return;
    // A context that is still current is only marked for deletion, so it is detached before it and
    // its surface are destroyed.
    eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (context_)
        eglDestroyContext(display_, context_);
    if (surface_)
        eglDestroySurface(display_, surface_);
    // The display stays initialised: Mesa shares it between fixtures in one process.
}

std::vector<unsigned char> HeadlessGL::readPixels() const
{
    // Three bytes per pixel, bottom row first as GL returns them. The cast makes the whole product
    // size_t, not int.
    std::vector<unsigned char> rgb(static_cast<size_t>(width_) * height_ * 3);
    // With GL's default alignment of 4, a width of 5 would pad each 15-byte row to 16 and write
    // past the end of the buffer.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width_, height_, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    return rgb;
}
