// The main window; see Unit1.h.
#include "app/Unit1.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QFrame>
#include <QSurfaceFormat>
#include <QTimer>

#include <GL/gl.h>
#include <GL/glu.h>

#include "app/GLView.h"
#include "app/KeyMap.h"
#include "app/core/FloatText.h"
#include "app/core/TickCount.h"
#include "lighting/LightRig.h"
#include "navigation/Look.h"
#include "navigation/VirtualKeys.h"
#include "scene/Frame.h"

TForm1* Form1 = nullptr;

namespace {
constexpr int kStatusBarHeight = 19;
constexpr int kButtonWidth = 337;
constexpr int kButtonHeight = 25;
void SetSmoothingOnCurrentContext(bool on);
}  // namespace

void PrepareApplication()
{
    // The closest format to what the program asks for (RGBA, double-buffered,
    // 32-bit colour, depth and stencil, a 32-bit accumulation buffer): Qt
    // reduces what the system cannot give rather than refusing. Qt has no way
    // to ask for an accumulation buffer, and the program never uses one.
    QSurfaceFormat format;
    format.setRenderableType(QSurfaceFormat::OpenGL);
    format.setVersion(2, 1);
    format.setProfile(QSurfaceFormat::CompatibilityProfile);  // fixed-function GL
    format.setSwapBehavior(QSurfaceFormat::DoubleBuffer);
    format.setRedBufferSize(8);
    format.setGreenBufferSize(8);
    format.setBlueBufferSize(8);
    format.setAlphaBufferSize(8);
    format.setDepthBufferSize(24);
    format.setStencilBufferSize(8);
    format.setSwapInterval(0);  // frames follow paint requests, not the retrace
    QSurfaceFormat::setDefaultFormat(format);
}

TForm1* CreateMainWindow()
{
    Form1 = new TForm1;
    Form1->ShowFullScreenAtOrigin();
    return Form1;
}

TForm1::TForm1() : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint)
{
    FormCreate();
}

TForm1::~TForm1()
{
    FormDestroy();
    if (Form1 == this)
        Form1 = nullptr;
}

void TForm1::FormCreate()
{
    setWindowTitle("Form1");
    setCursor(Qt::BlankCursor);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    DecimalSeparator = QLocale::system().decimalPoint().toStdString();

    GLView = new TGLView(*this);
    glContainer_ = QWidget::createWindowContainer(GLView, this);
    // The form keeps the keyboard focus; the surface only receives the mouse.
    glContainer_->setFocusPolicy(Qt::NoFocus);
    CreateControls();
    CreatePopupMenu();
    resize(500, 500);  // the restored client size

    if (QScreen* s = QGuiApplication::primaryScreen()) {
        // The tick reads the size on its own thread; keep a copy it may read.
        auto keepSize = [this](const QRect& g) {
            screenWidth_ = g.width();
            screenHeight_ = g.height();
        };
        keepSize(s->geometry());
        connect(s, &QScreen::geometryChanged, this, keepSize);
    }
    appActive_ = QGuiApplication::applicationState() == Qt::ApplicationActive;
    connect(qApp, &QGuiApplication::applicationStateChanged, this,
            [this](Qt::ApplicationState state) { appActive_ = state == Qt::ApplicationActive; });

    // GL state waits for the context (InitializeGL); the rest in creation order.
    ModelOffset = {0, 0, -7, 0, 0, 0};
    InitNavigation([](int x, int y) { QCursor::setPos(x, y); });
    timer_.Start(std::chrono::milliseconds(10), [this] { TimerTick(*this); });
    InitLightRig();
}

void TForm1::CreateControls()
{
    QFont monitorFont = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    monitorFont.setPointSize(8);

    // Native child windows so they stack above the GL surface's window. The
    // status bar is a plain framed panel: QStatusBar's own layout fought the
    // bar's size and squeezed its one permanent panel.
    SB1 = new QFrame(this);
    SB1->setObjectName("SB1");
    SB1->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    SB1->setAttribute(Qt::WA_NativeWindow);
    SB1->setAutoFillBackground(true);  // or the GL picture shows through
    SB1Panel = new QLabel(SB1);
    SB1Panel->setTextFormat(Qt::PlainText);
    SB1->hide();

    QPushButton** buttons[] = {&Button1, &Button2, &Button3, &Button4};
    const char* captions[] = {"Button1", "Button2", "Button2", "Button4"};
    for (int i = 0; i < 4; ++i) {
        QPushButton* b = new QPushButton(captions[i], this);
        b->setAttribute(Qt::WA_NativeWindow);
        b->setFocusPolicy(Qt::NoFocus);
        b->setFont(monitorFont);
        b->setGeometry(0, 24 * i, kButtonWidth, kButtonHeight);
        b->hide();
        *buttons[i] = b;
    }
}

void TForm1::CreatePopupMenu()
{
    PopupMenu1 = new QMenu(this);
    for (int i = 0; i < kMenuItemCount; ++i) {
        const TMenuItem& item = PopupMenuItems[i];
        QAction* action = PopupMenu1->addAction(QString::fromUtf8(item.Caption));
        action->setObjectName(item.Name);
        action->setEnabled(item.Enabled);
        if (item.Shortcut != vkNone) {
            // Shown in the menu and live only while the menu is open; with the
            // menu closed the key handler triggers the same action, so no
            // press is handled twice.
            action->setShortcut(QKeySequence(Qt::Key_F1 + (item.Shortcut - vkF1)));
            action->setShortcutContext(Qt::WidgetShortcut);
        }
        if (item.Click)
            connect(action, &QAction::triggered, this, [this, &item] { item.Click(*this); });
        MenuActions[i] = action;
    }
}

void TForm1::ShowFullScreenAtOrigin()
{
    // Without a window manager showMaximized alone leaves a small window.
    if (QScreen* s = screen())
        setGeometry(s->geometry());
    showMaximized();
    activateWindow();
}

void TForm1::FormDestroy()
{
    timer_.Stop();  // first: no tick may run against what follows
    // Deleting the surface releases its context; the quadric goes last.
    delete glContainer_;
    glContainer_ = nullptr;
    GLView = nullptr;
    if (Quadric) {
        gluDeleteQuadric(Quadric);
        Quadric = nullptr;
    }
}

bool TForm1::event(QEvent* e)
{
    if (e->type() == QEvent::WindowActivate)
        FormActivate();
    return QWidget::event(e);
}

void TForm1::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    glContainer_->setGeometry(rect());
    PlaceStatusBar();
    SB1->raise();
    for (QPushButton* b : {Button1, Button2, Button3, Button4})
        b->raise();
    FormResize();
}

void TForm1::PlaceStatusBar()
{
    SB1->setGeometry(0, height() - kStatusBarHeight, width(), kStatusBarHeight);
    SB1Panel->setGeometry(2, 0, width() - 4, kStatusBarHeight);
}

void TForm1::FormResize()
{
    RequestRepaint();
}

void TForm1::FormActivate()
{
    // E and Backspace go to this window only, as ordinary key events: injected
    // into the desktop's input they would reach whatever has the focus then.
    const std::pair<int, const char*> keys[] = {{Qt::Key_E, "e"}, {Qt::Key_Backspace, "\b"}};
    for (const auto& [key, text] : keys) {
        QCoreApplication::postEvent(this, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier, text));
        QCoreApplication::postEvent(this, new QKeyEvent(QEvent::KeyRelease, key, Qt::NoModifier, text));
    }
}

void TForm1::keyPressEvent(QKeyEvent* e) { HandleKeyPress(*e); }
void TForm1::keyReleaseEvent(QKeyEvent* e) { HandleKeyRelease(*e); }

void TForm1::HandleKeyPress(const QKeyEvent& e)
{
    const uint16_t key = VirtualKeyFromQt(e.key(), e.modifiers(), e.nativeScanCode());
    if (const int item = MenuItemForShortcut(key); item >= 0) {
        MenuActions[item]->trigger();
        return;
    }
    FormKeyDown(*this, key);  // auto-repeats count as presses
}

void TForm1::HandleKeyRelease(const QKeyEvent& e)
{
    // The X server's auto-repeat sends a release before each repeated press;
    // only the release of the physical key is a key-up.
    if (e.isAutoRepeat())
        return;
    FormKeyUp(VirtualKeyFromQt(e.key(), e.modifiers(), e.nativeScanCode()));
}

void TForm1::FormMouseMove(int X, int Y)
{
    const TLookReadouts r = MouseLook(X, Y);
    if (r.Button1Caption)
        Button1->setText(QString::fromStdString(*r.Button1Caption));
    RequestRepaint();
    SB1Panel->setText(QString::fromStdString(r.StatusText));
}

void TForm1::OpenPopupMenu(const QPoint& globalPos)
{
    PopupMenu1->popup(globalPos);
}

void TForm1::InitializeGL()
{
    SetCreationGLState();
    // F6 may have been chosen before the context existed.
    SetSmoothingOnCurrentContext(SmoothingOff == 0);
}

void TForm1::PaintFrame()
{
    const qreal ratio = GLView->devicePixelRatio();
    const int w = static_cast<int>(GLView->width() * ratio);
    const int h = static_cast<int>(GLView->height() * ratio);
    if (!SetupFrameMatrices(w, h, CameraSnapshot()))
        return;
#ifndef NDEBUG
    GLint depthBefore = 0;
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depthBefore);
#endif
    DrawFrameContents();
#ifndef NDEBUG
    GLint depthAfter = 0;
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depthAfter);
    Q_ASSERT_X(depthAfter == depthBefore, "PaintFrame", "unbalanced model-view stack");
#endif
    // Qt swaps (blits) when paintGL returns; the monitor counts this frame now.
    UpdateFpsCounter(FpsCounter, TickCountMs());
    Button4->setText(QString::fromStdString(FloatText(FpsCounter.FramesPerSecond)));
}

void TForm1::CloseMainWindow()
{
    close();
}

QWidget* TForm1::Monitor(int index) const
{
    QWidget* const monitors[kMonitorCount] = {SB1, Button1, Button2, Button3, Button4};
    return monitors[index];
}

bool TForm1::MonitorVisible(int index) const
{
    return Monitor(index)->isVisible();
}

void TForm1::SetMonitorVisible(int index, bool visible)
{
    Monitor(index)->setVisible(visible);
    // A hidden native child window takes back its old size from the window
    // system, so the bar is placed again each time it appears.
    if (visible && index == 0)
        PlaceStatusBar();
}

void TForm1::ShowModalMessage(const std::string& text)
{
    QString shown = QString::fromStdString(text);
    shown.replace("\r\n", "\n");
    QMessageBox box(QMessageBox::NoIcon, QGuiApplication::applicationDisplayName(), shown,
                    QMessageBox::Ok, this);
    // Nothing activates a window by itself without a window manager: take
    // the focus so Return closes the box, and give it back afterwards, which
    // is the re-activation that sends E and Backspace again.
    QTimer::singleShot(0, &box, [&box] {
        box.raise();
        box.activateWindow();
    });
    box.exec();
    activateWindow();
}

namespace {
void SetSmoothingOnCurrentContext(bool on)
{
    SetPolygonAndLineSmoothing(on);
}
}  // namespace

void TForm1::SetSmoothing(bool on)
{
    if (!GLView->context())
        return;  // InitializeGL applies the switch once the context exists
    GLView->makeCurrent();
    SetSmoothingOnCurrentContext(on);
    GLView->doneCurrent();
}

void TForm1::RequestRepaint()
{
    // One queued request at a time: they merge into one paint anyway, and the
    // tick must not flood the window thread's queue while a frame is slow.
    if (repaintQueued_.exchange(true))
        return;
    QMetaObject::invokeMethod(this, [this] {
        repaintQueued_ = false;
        if (GLView)
            GLView->update();
    }, Qt::QueuedConnection);
}

void TForm1::RecentreCursor(int cx, int cy)
{
    // The cursor is moved on the window thread: QCursor::setPos is not
    // thread-safe, and moving it from the tick thread lost most of the user's
    // own mouse movements while a frame was painting. The move and the new
    // look reference happen under one hold of the navigation lock, and the
    // mouse event the move causes is handled on this same thread afterwards,
    // so it always finds the centre as the reference.
    QMetaObject::invokeMethod(this, [this, cx, cy] {
        if (!appActive_)
            return;
        RecentreLookReference(cx, cy, [](int x, int y) { QCursor::setPos(x, y); });
    }, Qt::QueuedConnection);
}
