// The GL surface of the main window: renders into a framebuffer object that
// Qt blits to the window (the fastest presentation path measured on a
// software rasterizer), and hands every input event to the form's handlers.
#pragma once

#include <QOpenGLWindow>

class TForm1;

class TGLView : public QOpenGLWindow {
    Q_OBJECT
public:
    explicit TGLView(TForm1& form);

protected:
    void initializeGL() override;
    void paintGL() override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    TForm1& form_;
};
