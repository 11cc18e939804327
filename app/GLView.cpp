// The GL surface; see GLView.h.
#include "app/GLView.h"

#include <QKeyEvent>
#include <QMouseEvent>

#include "app/Unit1.h"

// Hands context creation, painting, keys and pointer events straight to the form, which does the
// work; this class keeps no drawing or input logic of its own.
TGLView::TGLView(TForm1& form) : QOpenGLWindow(QOpenGLWindow::PartialUpdateBlit), form_(form)
{
    setCursor(Qt::BlankCursor);
}

void TGLView::initializeGL() { form_.InitializeGL(); }
void TGLView::paintGL() { form_.PaintFrame(); }
void TGLView::keyPressEvent(QKeyEvent* event) { form_.HandleKeyPress(*event); }
void TGLView::keyReleaseEvent(QKeyEvent* event) { form_.HandleKeyRelease(*event); }

void TGLView::mouseMoveEvent(QMouseEvent* event)
{
    form_.PointerMoved(event->globalPosition(), event->position());
}

void TGLView::mousePressEvent(QMouseEvent* event)
{
    // Other buttons are ignored; the menu position is in screen coordinates, rounded to whole
    // pixels.
    if (event->button() == Qt::RightButton)
        form_.OpenPopupMenu(event->globalPosition().toPoint());
}
