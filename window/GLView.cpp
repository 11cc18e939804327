// SPDX-License-Identifier: MIT
// The GL surface; see GLView.h.
#include "window/GLView.h"

#include <QKeyEvent>
#include <QMouseEvent>

#include <cmath>

#include "navigation/Look.h"
#include "scene/Frame.h"

TGLView::TGLView() : QOpenGLWindow(QOpenGLWindow::PartialUpdateBlit)
{
    setCursor(Qt::BlankCursor);
}

void TGLView::initializeGL() { emit ContextReady(); }

void TGLView::paintGL() { PaintFrame(); }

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

void TGLView::keyPressEvent(QKeyEvent* event) { emit KeyPressed(*event); }
void TGLView::keyReleaseEvent(QKeyEvent* event) { emit KeyReleased(*event); }

void TGLView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::RightButton)
        emit RightButtonPressed(event->globalPosition().toPoint());
}
