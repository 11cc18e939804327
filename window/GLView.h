// SPDX-License-Identifier: MIT
// The GL surface of the main window: renders each frame straight into the
// window's back buffer, which Qt then swaps, and reports its keys and the
// right button as signals, which the form connects to its handlers (the
// pointer's movement is read from the X server's events; see
// window/PointerEvents.h). Every frame draws the whole picture, so nothing
// needs the back buffer kept from one frame to the next. Rendering into a
// framebuffer object that Qt blits to the window instead cost about a
// quarter of the frame rate on Mesa's software rasterizer (a full-screen
// flight on two cores).
//
// A paint waits while the context cannot be made current on the surface (a
// server may refuse that while a window is made or remade, and nothing binds
// while the window has no native window): Qt's own paint goes on regardless
// and, with no context current, crashes inside Qt. The paint is asked for
// again a little later, so the picture comes back once the context binds.
#pragma once

#include <QImage>
#include <QOpenGLWindow>
#include <QTimer>

#include <vector>

class QKeyEvent;
class QWidget;

class TGLView : public QOpenGLWindow {
    Q_OBJECT
public:
    TGLView();
    // The surface in device pixels, every one of them at any scale factor:
    // the size each frame is drawn at.
    QSize DevicePixelSize() const;
    // Widgets of the form drawn over each frame where they are visible, at
    // their place in the form (which this surface covers from its corner).
    // On Wayland the form's child widgets are painted into the form's own
    // surface, which lies under this one, so they would never be seen.
    void SetOverlays(std::vector<QWidget*> widgets);
    // Polygon and line smoothing, set in the next paint, where the context
    // is surely current (binding it now may fail, and would leave none
    // current for Qt's paint).
    void SetSmoothing(bool on);
    // The picture of the next frame, read back before its swap (after it the
    // back buffer holds nothing certain): KeptFrame returns it once that
    // frame is drawn, a null image before.
    void KeepNextFrame();
    QImage KeptFrame() const { return kept_; }

signals:
    // The context exists and is current: the GL state of creation goes here.
    void ContextReady();
    void KeyPressed(const QKeyEvent& event);
    void KeyReleased(const QKeyEvent& event);
    void RightButtonPressed(const QPoint& screenPos);

protected:
    bool event(QEvent* event) override;
    void initializeGL() override;
    void paintGL() override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    // The context is current on this surface, or, before its first paint,
    // a context like it can be.
    bool ContextBinds();
    void PaintFrame();
    void DrawOverlays();

    std::vector<QWidget*> overlays_;
    using TWindowPos = void (*)(int, int);
    TWindowPos windowPos_ = nullptr;  // glWindowPos2i of this surface's context
    QTimer paintAgain_;
    int smoothing_ = -1;  // the switch still to be set: 0 off, 1 on, -1 none
    bool keepNext_ = false;
    QImage kept_;
};
