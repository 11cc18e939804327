// SPDX-License-Identifier: MIT
// Headless Mesa context: see HeadlessGL.h.
//
// Each failure names the piece that is missing, in the words of the Debian
// packages that provide it, since that is what a user can act on.
#include "offscreen/headless/HeadlessGL.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/gl.h>

#include <string>

namespace {
std::string SizeText(long long w, long long h)
{
    return std::to_string(w) + "x" + std::to_string(h);
}
}  // namespace

// The steps build on one another, and the first that fails leaves its reason in error_ and returns
// with ok_ still false. Each handle goes into its member once it is obtained, so after an early
// return the destructor still knows what there is to release.
HeadlessGL::HeadlessGL(int width, int height) : width_(width), height_(height)
{
    if (width <= 0 || height <= 0) {
        error_ = "the size " + SizeText(width, height) + " has no pixels";
        return;
    }
    // An extension entry point is looked up at run time, and a null result is reported here rather
    // than called.
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (!getPlatformDisplay) {
        error_ = "EGL has no eglGetPlatformDisplayEXT (is Mesa's EGL, libegl-mesa0, installed?)";
        return;
    }
    EGLDisplay dpy = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (dpy == EGL_NO_DISPLAY || !eglInitialize(dpy, nullptr, nullptr)) {
        error_ = "Mesa's surfaceless EGL platform is not available "
                 "(are libegl-mesa0 and the Mesa drivers, libgl1-mesa-dri, installed?)";
        return;
    }
    // Stored only after eglInitialize succeeded, so a non-null display_ means an initialised
    // display to the destructor.
    display_ = dpy;
    // EGL's current API starts out as OpenGL ES; without this call eglCreateContext would not make
    // a desktop GL context.
    if (!eglBindAPI(EGL_OPENGL_API)) {
        error_ = "EGL offers no desktop OpenGL API";
        return;
    }
    // The sizes are minimums, so the chosen configuration may have deeper buffers than these.
    const EGLint configAttribs[] = {EGL_SURFACE_TYPE,
                                    EGL_PBUFFER_BIT,
                                    EGL_RENDERABLE_TYPE,
                                    EGL_OPENGL_BIT,
                                    EGL_RED_SIZE,
                                    8,
                                    EGL_GREEN_SIZE,
                                    8,
                                    EGL_BLUE_SIZE,
                                    8,
                                    EGL_DEPTH_SIZE,
                                    24,
                                    EGL_STENCIL_SIZE,
                                    8,
                                    EGL_NONE};
    EGLConfig config;
    EGLint count = 0;
    // eglChooseConfig also succeeds when nothing matches, so the count has to be checked before
    // config is used.
    if (!eglChooseConfig(dpy, configAttribs, &config, 1, &count) || count < 1) {
        error_ = "EGL has no off-screen (pbuffer) configuration with 8-bit RGB, "
                 "a 24-bit depth and an 8-bit stencil buffer";
        return;
    }
    if (!CreateSurface(config))
        return;
    const EGLint contextAttribs[] = {EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_COMPATIBILITY_PROFILE_BIT,
                                     EGL_NONE};
    EGLContext ctx = eglCreateContext(dpy, config, EGL_NO_CONTEXT, contextAttribs);
    if (ctx == EGL_NO_CONTEXT) {
        error_ = "no OpenGL compatibility-profile context (fixed-function GL) is available";
        return;
    }
    context_ = ctx;
    // One surface serves for both drawing and reading, so readPixels gets back what was drawn.
    if (!eglMakeCurrent(dpy, surface_, surface_, ctx)) {
        error_ = "the OpenGL context cannot be made current";
        return;
    }
    // Asked last because glGetIntegerv needs a current context; ok_ becomes true only here.
    ok_ = CheckViewportLimit();
}

// The pbuffer limits are checked first so that a size past them is reported
// as such, rather than as a surface that failed for no stated reason.
bool HeadlessGL::CreateSurface(void* config)
{
    // A limit that stays 0, as after a failed query, counts as no limit in the test below.
    EGLint maxW = 0, maxH = 0, maxPixels = 0;
    eglGetConfigAttrib(display_, config, EGL_MAX_PBUFFER_WIDTH, &maxW);
    eglGetConfigAttrib(display_, config, EGL_MAX_PBUFFER_HEIGHT, &maxH);
    eglGetConfigAttrib(display_, config, EGL_MAX_PBUFFER_PIXELS, &maxPixels);
    // Widened before multiplying: 65536 by 65536 is 4294967296, which does not fit a 32-bit int.
    const long long pixels = static_cast<long long>(width_) * height_;
    // The area is tested apart from the sides: with limits of 8192 by 8192 and 33554432 pixels,
    // 8192x8192 passes both side tests but has 67108864 pixels and is refused.
    if ((maxW > 0 && width_ > maxW) || (maxH > 0 && height_ > maxH) || (maxPixels > 0 && pixels > maxPixels)) {
        error_ = "the size " + SizeText(width_, height_) + " is larger than the off-screen surface allows (at most " +
                 SizeText(maxW, maxH) + (maxPixels > 0 ? " and " + std::to_string(maxPixels) + " pixels)" : ")");
        return false;
    }
    // EGL_LARGEST_PBUFFER is left at its default of false, so EGL fails instead of quietly
    // returning a smaller surface.
    const EGLint pbufferAttribs[] = {EGL_WIDTH, width_, EGL_HEIGHT, height_, EGL_NONE};
    EGLSurface surf = eglCreatePbufferSurface(display_, config, pbufferAttribs);
    if (surf == EGL_NO_SURFACE) {
        error_ = "no off-screen surface of " + SizeText(width_, height_) + " could be created";
        return false;
    }
    surface_ = surf;
    return true;
}

bool HeadlessGL::CheckViewportLimit()
{
    // Unlike the pbuffer limits, zeros here refuse every size, since width_ and height_ are at
    // least 1 by now.
    GLint dims[2] = {0, 0};
    glGetIntegerv(GL_MAX_VIEWPORT_DIMS, dims);
    if (width_ > dims[0] || height_ > dims[1]) {
        error_ = "the size " + SizeText(width_, height_) + " is larger than the largest viewport (" +
                 SizeText(dims[0], dims[1]) + ")";
        return false;
    }
    return true;
}

HeadlessGL::~HeadlessGL()
{
    if (!display_)
        return;
    // Unbound first: EGL puts off destroying a context or surface for as long as it is current.
    eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (context_)
        eglDestroyContext(display_, context_);
    if (surface_)
        eglDestroySurface(display_, surface_);
    // The display stays initialised: Mesa shares it between fixtures in one process.
}

std::vector<unsigned char> HeadlessGL::readPixels() const
{
    // The cast comes first so that the whole product is computed in size_t; 1920x1080 takes
    // 6220800 bytes.
    std::vector<unsigned char> rgb(static_cast<size_t>(width_) * height_ * 3);
    // The default alignment of 4 pads each row: at width 5 a row of 15 bytes would take 16, and
    // the read would run past the end of rgb. The setting stays in the context afterwards.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width_, height_, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    return rgb;
}
