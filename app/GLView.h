// The GL surface of the main window: renders each frame into a framebuffer
// object that Qt blits to the window (the fastest presentation path measured
// on a software rasterizer), and reports its input as signals, which the form
// connects to its handlers.
#pragma once

#include <QOpenGLWindow>
#include <QPointF>

class QKeyEvent;

class TGLView : public QOpenGLWindow {
    Q_OBJECT
public:
    TGLView();

signals:
    // The context exists and is current: the GL state of creation goes here.
    void ContextReady();
    void KeyPressed(const QKeyEvent& event);
    void KeyReleased(const QKeyEvent& event);
    // The pointer moved, in screen and in this surface's pixels.
    void PointerMoved(const QPointF& screenPos, const QPointF& clientPos);
    void RightButtonPressed(const QPoint& screenPos);

protected:
    void initializeGL() override;
    void paintGL() override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void PaintFrame();
};
