// SPDX-License-Identifier: MIT
// The GL surface; see GLView.h.
#include "window/GLView.h"

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QOpenGLContext>
#include <QWidget>

#include <algorithm>
#include <cmath>

#include "navigation/Look.h"
#include "scene/Frame.h"

namespace {
// How long a paint waits for the context to bind before it is tried again:
// twice as long after each refusal in a row, up to a second, as each try
// may warn on the console.
constexpr int kFirstRetryMs = 20;
constexpr int kLastRetryMs = 1000;
}  // namespace

TGLView::TGLView() : QOpenGLWindow(QOpenGLWindow::NoPartialUpdate)
{
    setCursor(Qt::BlankCursor);
    paintAgain_.setSingleShot(true);
    paintAgain_.setInterval(kFirstRetryMs);
    connect(&paintAgain_, &QTimer::timeout, this, [this] { requestUpdate(); });
}

bool TGLView::event(QEvent* event)
{
    // The events on which Qt binds the context: to paint, and on a resize
    // (the first makes the context). One may also come while the window
    // has no native window (seen through KWin's XWayland on a busy
    // machine), where nothing can bind.
    const QEvent::Type type = event->type();
    const bool paints = type == QEvent::UpdateRequest || type == QEvent::Paint || type == QEvent::Resize ||
                        (type == QEvent::Expose && isExposed());
    if (paints) {
        if (!handle() || !ContextBinds()) {
            if (!paintAgain_.isActive()) {
                paintAgain_.start();
                paintAgain_.setInterval(std::min(paintAgain_.interval() * 2, kLastRetryMs));
            }
            return true;
        }
        paintAgain_.setInterval(kFirstRetryMs);
    }
    return QOpenGLWindow::event(event);
}

bool TGLView::ContextBinds()
{
    // The context's own call, which says whether it bound: the window's
    // says nothing and goes on to bind the window's framebuffer.
    if (QOpenGLContext* own = context())
        return own->makeCurrent(this);
    // Before the first paint Qt makes its context, binds it and binds it
    // again with nothing to check in between: a context of the same format
    // tells whether the surface takes one now (making it binds it once, to
    // learn its version, so that too may fail).
    QOpenGLContext probe;
    probe.setFormat(requestedFormat());
    if (!probe.create())
        return false;
    const bool binds = probe.makeCurrent(this);
    probe.doneCurrent();
    return binds;
}

void TGLView::initializeGL()
{
    // Core since OpenGL 1.4; the headers declare only 1.1.
    windowPos_ = reinterpret_cast<TWindowPos>(context()->getProcAddress("glWindowPos2i"));
    emit ContextReady();
}

void TGLView::SetSmoothing(bool on)
{
    smoothing_ = on ? 1 : 0;
    update();
}

void TGLView::paintGL()
{
    if (smoothing_ >= 0) {
        SetPolygonAndLineSmoothing(smoothing_ == 1);
        smoothing_ = -1;
    }
    PaintFrame();
    if (!overlays_.empty())
        DrawOverlays();
    if (keepNext_) {
        kept_ = grabFramebuffer();
        keepNext_ = false;
    }
}

void TGLView::KeepNextFrame()
{
    keepNext_ = true;
    kept_ = QImage();
}

void TGLView::SetOverlays(std::vector<QWidget*> widgets)
{
    overlays_ = std::move(widgets);
}

void TGLView::DrawOverlays()
{
    // Plain pixel rectangles in window coordinates, with every state that
    // could touch them off, and all of it given back: the next frame starts
    // from the state this one left.
    if (!windowPos_)
        return;
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glPushClientAttrib(GL_CLIENT_ALL_ATTRIB_BITS);
    for (const GLenum cap : {GL_DEPTH_TEST, GL_LIGHTING, GL_TEXTURE_2D, GL_FOG, GL_BLEND, GL_ALPHA_TEST,
                             GL_STENCIL_TEST, GL_SCISSOR_TEST, GL_DITHER, GL_COLOR_LOGIC_OP})
        glDisable(cap);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelZoom(1, 1);
    const QSize size = DevicePixelSize();
    const qreal ratio = devicePixelRatio();
    for (QWidget* w : overlays_) {
        if (!w->isVisible())
            continue;
        const QImage image = w->grab().toImage().convertToFormat(QImage::Format_RGBA8888).mirrored();
        const int x = static_cast<int>(std::lround(w->x() * ratio));
        const int top = static_cast<int>(std::lround(w->y() * ratio));
        windowPos_(x, size.height() - top - image.height());
        glDrawPixels(image.width(), image.height(), GL_RGBA, GL_UNSIGNED_BYTE, image.constBits());
    }
    glPopClientAttrib();
    glPopAttrib();
}

// The frame of each paint request up to the swap, which Qt makes when this
// returns; the form counts the frame on frameSwapped.
QSize TGLView::DevicePixelSize() const
{
    const qreal ratio = devicePixelRatio();
    return {static_cast<int>(std::lround(width() * ratio)), static_cast<int>(std::lround(height() * ratio))};
}

void TGLView::PaintFrame()
{
    const QSize size = DevicePixelSize();
    const TFrameOutcome outcome = RenderFrame(size.width(), size.height(), CameraSnapshot());
    Q_ASSERT_X(outcome != TFrameOutcome::UnbalancedMatrixStack, "paintGL", "unbalanced model-view stack");
    Q_UNUSED(outcome);
}

void TGLView::keyPressEvent(QKeyEvent* event)
{
    emit KeyPressed(*event);
}
void TGLView::keyReleaseEvent(QKeyEvent* event)
{
    emit KeyReleased(*event);
}

void TGLView::mousePressEvent(QMouseEvent* event)
{
    // On X the open menu grabs the pointer and closes on a press outside it.
    // A Wayland compositor sends a press outside it to the surface under the
    // pointer, this one, which the toolkit's popup handling never sees.
    if (QWidget* popup = QApplication::activePopupWidget()) {
        popup->close();
        return;
    }
    if (event->button() == Qt::RightButton)
        emit RightButtonPressed(event->globalPosition().toPoint());
}
