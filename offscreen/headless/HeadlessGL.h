// SPDX-License-Identifier: MIT
// A headless desktop-GL compatibility context on Mesa (EGL surfaceless
// platform, no X server), rendering into a pbuffer of a chosen size with a
// depth and stencil buffer. Used by the snapshot command, the GL tests and
// the frame benchmark; it needs no toolkit.
//
// Limits: one context per object, current on the constructing thread. A size
// the context cannot render (past the pbuffer or viewport limits) is refused
// with an error naming the largest size there is, never clipped.
#pragma once

#include <string>
#include <vector>

class HeadlessGL {
public:
    HeadlessGL(int width, int height);
    ~HeadlessGL();
    HeadlessGL(const HeadlessGL&) = delete;
    HeadlessGL& operator=(const HeadlessGL&) = delete;

    // False when the context could not be made; error() then says what is missing.
    bool ok() const { return ok_; }
    const std::string& error() const { return error_; }
    int width() const { return width_; }
    int height() const { return height_; }

    // RGB bytes of the whole surface, bottom row first (glReadPixels order).
    std::vector<unsigned char> readPixels() const;

private:
    bool CreateSurface(void* config);
    bool CheckViewportLimit();

    int width_;
    int height_;
    bool ok_ = false;
    std::string error_;
    void* display_ = nullptr;
    void* context_ = nullptr;
    void* surface_ = nullptr;
};
