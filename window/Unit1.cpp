// SPDX-License-Identifier: MIT
// The main window; see Unit1.h.
#include "window/Unit1.h"

#include <QAction>
#include <QApplication>
#include <QFontDatabase>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QSurfaceFormat>
#include <QTimer>
#include <QWindow>

#include "commands/FloatText.h"
#include "commands/ProgramState.h"
#include "commands/Readouts.h"
#include "commands/VirtualKeys.h"
#include "navigation/Look.h"
#include "navigation/Motion.h"
#include "navigation/PointerLock.h"
#include "navigation/Recentre.h"
#include "scene/Frame.h"
#include "tick/TickCount.h"
#include "window/Desktop.h"
#include "window/GLView.h"
#include "window/KeyMap.h"
#include "window/PointerEvents.h"
#include "window/WaylandPointer.h"

TForm1* Form1 = nullptr;

namespace {
constexpr int kButtonWidth = 337;
constexpr int kButtonHeight = 25;
// Where the window goes when the user leaves the full-screen state.
constexpr int kRestoredLeft = 27;
constexpr int kRestoredTop = 94;
constexpr int kRestoredClientSize = 500;
// How long the window manager's moves and resizes must have stopped after
// the full-screen state ends before the window's bounds are looked at, and
// how long after the end they are waited for at most.
constexpr int kRestoredSettleMs = 150;
constexpr int kRestoredWaitMs = 1000;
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
    // On X11, Qt waits 5 ms after each update request before it paints, so
    // that the event loop may gather input first. A frame here takes tens of
    // milliseconds and the loop runs between frames anyway; the wait only
    // left every core idle, about a quarter of the frame rate on a software
    // rasterizer (a full-screen flight on two cores). Qt reads the setting
    // once, at the first request; the user's own setting stands. (On
    // Wayland the compositor's frame callbacks pace the paints instead.)
    if (!qEnvironmentVariableIsSet("QT_QPA_UPDATE_IDLE_TIME"))
        qputenv("QT_QPA_UPDATE_IDLE_TIME", "0");
}

TForm1* CreateMainWindow()
{
    Form1 = new TForm1;
    Form1->PlaceOnPrimaryMonitor();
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
    // Qt merges consecutive pointer motion events, which can fold a user's
    // last movement into the re-centring's own event and lose it. The xcb
    // platform turns the merging back on while the application is built, so
    // it is switched off here, after that.
    QCoreApplication::setAttribute(Qt::AA_CompressHighFrequencyEvents, false);
    setWindowTitle("Form1");
    setCursor(Qt::BlankCursor);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    DecimalSeparator = QLocale::system().decimalPoint().toStdString();

    GLView = new TGLView;
    connect(GLView, &TGLView::ContextReady, this, &TForm1::InitializeGL);
    connect(GLView, &TGLView::KeyPressed, this, &TForm1::HandleKeyPress);
    connect(GLView, &TGLView::KeyReleased, this, &TForm1::HandleKeyRelease);
    connect(GLView, &TGLView::RightButtonPressed, this, &TForm1::OpenPopupMenu);
    if (OnWayland()) {
        // A native child widget gets no buffer of its own on Wayland, and a
        // surface whose parent has none is never shown: the GL surface is a
        // child of the form's own window there, placed by the form.
        winId();
        GLView->setParent(windowHandle());
        GLView->show();
    } else {
        glContainer_ = QWidget::createWindowContainer(GLView, this);
        // The form keeps the keyboard focus; the surface only receives the mouse.
        glContainer_->setFocusPolicy(Qt::NoFocus);
    }
    // The monitor counts a frame once it is on the screen.
    connect(GLView, &QOpenGLWindow::frameSwapped, this, &TForm1::FrameSwapped);
    CreateControls();
    CreatePopupMenu();
    // The bounds for when the user leaves the full-screen state, on the
    // primary monitor, where the full-screen window goes.
    restoredCheck_ = new QTimer(this);
    restoredCheck_->setSingleShot(true);
    connect(restoredCheck_, &QTimer::timeout, this, &TForm1::CheckRestoredBounds);
    setGeometry(RestoredBounds());

    // Monitors come and go and change their modes: cover the primary again.
    for (QScreen* s : QGuiApplication::screens())
        WatchScreen(s);
    connect(qApp, &QGuiApplication::screenAdded, this, [this](QScreen* s) {
        WatchScreen(s);
        QueuePlacement();
    });
    connect(qApp, &QGuiApplication::screenRemoved, this, &TForm1::QueuePlacement);
    connect(qApp, &QGuiApplication::primaryScreenChanged, this, &TForm1::QueuePlacement);
    appActive_ = QGuiApplication::applicationState() == Qt::ApplicationActive;
    connect(qApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow* w) {
        // Popups (the menu) take the focus without the window being left.
        if (w && !IsPartOfThisWindow(w) && w->type() != Qt::Popup)
            otherOwnWindowWasActive_ = true;
    });
    connect(qApp, &QGuiApplication::applicationStateChanged, this,
            [this](Qt::ApplicationState state) { appActive_ = state == Qt::ApplicationActive; });

    if (OnWayland()) {
        // The compositor's pointer, keyboard and lock events, in its order.
        // Until the form is on the screen they tell nothing of the hold, so
        // the start state's reset below loses nothing.
        waylandPointer_ = TWaylandPointer::Create(TWaylandPointer::Hooks{
            [this](wl_surface* s) {
                // Only our own windows are asked: another window's record of
                // a surface that is gone may name the same address.
                for (QWindow* w : QGuiApplication::allWindows())
                    if (IsPartOfThisWindow(w) && w->handle() && WaylandSurfaceOf(w) == s)
                        return true;
                return false;
            },
            // The top-level surface, not the GL surface inside it: sway and
            // KWin take up a lock only on the surface of the window that has
            // the keyboard focus.
            [this] { return WaylandSurfaceOf(windowHandle()); },
            [this](TPoint client) { FormMouseMove(client.X, client.Y); },
            [this](bool focused) { formFocused_ = focused; },
            [this] { HoldWaylandPointer(); },
        });
        // Without a lock and relative motion nothing follows the hand (the
        // program said so when it chose the platform).
        if (!waylandPointer_)
            pointerLook_ = false;
    } else {
        // The pointer's and the focus's events, in the server's order, before
        // Qt handles them.
        pointerEvents_ = std::make_unique<TPointerEvents>(TPointerEvents::Hooks{
            [this](uint32_t w) { return IsFormWindow(w); },
            [this] { return static_cast<uint32_t>(internalWinId()); },
            [this](TPoint client) { FormMouseMove(client.X, client.Y); },
            [] { return QApplication::activePopupWidget() || QApplication::activeModalWidget(); },
            [this](bool focused) { formFocused_ = focused; },
        });
        qApp->installNativeEventFilter(pointerEvents_.get());
    }

    // GL state waits for the context (InitializeGL); the rest in creation order.
    InitProgramState([](int x, int y) { WarpPointer({x, y}); });
    // The tick reads no light block, so it may start after the light rig.
    timer_.Start(std::chrono::milliseconds(10), [this] { TimerTick(*this); });
}

void TForm1::CreateControls()
{
    QFont monitorFont = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    monitorFont.setPointSize(8);

    // Native child windows so they stack above the GL surface's window (on X). The
    // status bar is a plain framed panel: QStatusBar's own layout fought the
    // bar's size and squeezed its one permanent panel.
    SB1 = new QFrame(this);
    SB1->setObjectName("SB1");
    SB1->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    if (!OnWayland())
        SB1->setAttribute(Qt::WA_NativeWindow);
    SB1->setAutoFillBackground(true);  // or the GL picture shows through
    SB1Panel = new QLabel(SB1);
    SB1Panel->setTextFormat(Qt::PlainText);
    SB1->hide();
    // The controls are part of the window for the mouse: moving over them
    // looks around, and the right button opens the menu there too.
    for (QWidget* w : {static_cast<QWidget*>(SB1), static_cast<QWidget*>(SB1Panel)}) {
        w->setMouseTracking(true);
        w->installEventFilter(this);
    }

    QPushButton** buttons[] = {&Button1, &Button2, &Button3, &Button4};
    const char* captions[] = {"Button1", "Button2", "Button2", "Button4"};  // Button3 reads "Button2", as it always has
    for (int i = 0; i < 4; ++i) {
        QPushButton* b = new QPushButton(captions[i], this);
        if (!OnWayland())
            b->setAttribute(Qt::WA_NativeWindow);
        b->setFocusPolicy(Qt::NoFocus);
        b->setFont(monitorFont);
        b->setGeometry(0, 24 * i, kButtonWidth, kButtonHeight);
        b->setMouseTracking(true);
        b->installEventFilter(this);
        b->hide();
        *buttons[i] = b;
    }
    // Native child windows are painted into the form's own surface on
    // Wayland, under the GL surface: the GL surface draws them instead.
    if (OnWayland())
        GLView->SetOverlays({SB1, Button1, Button2, Button3, Button4});
}

void TForm1::CreatePopupMenu()
{
    PopupMenu1 = new QMenu(this);
    for (int i = 0; i < kMenuItemCount; ++i) {
        const TMenuItem& item = PopupMenuItems[i];
        QAction* action = PopupMenu1->addAction(QString::fromUtf8(item.Caption));
        action->setObjectName(item.Name);
        action->setEnabled(item.Enabled);
        if (const uint16_t shortcut = ShortcutOfMenuItem(i); shortcut != vkNone) {
            // For the menu to show the key. Qt never matches it: a widget
            // shortcut needs its widget to hold the focus, and the menu does
            // not even while open (then it takes the keys itself). The key
            // handler triggers the item instead, with the menu closed.
            action->setShortcut(QKeySequence(Qt::Key_F1 + (shortcut - vkF1)));
            action->setShortcutContext(Qt::WidgetShortcut);
        }
        if (item.Click)
            connect(action, &QAction::triggered, this, [this, &item] { item.Click(*this); });
        MenuActions[i] = action;
    }
}

void TForm1::PlaceOnPrimaryMonitor()
{
    placementQueued_ = false;
    QScreen* s = QGuiApplication::primaryScreen();
    if (!s)
        return;
    RetakePointer();
    if (!windowHandle())
        winId();  // the native window, to put on the screen
    windowHandle()->setScreen(s);
    if (!windowedSize_.isEmpty()) {
        setWindowState(windowState() & ~(Qt::WindowFullScreen | Qt::WindowMaximized));
        setGeometry(QRect(s->geometry().topLeft(), windowedSize_));
        show();
        activateWindow();
        return;
    }
    // Full screen, not maximised: a window manager gives a maximised window
    // only its work area, beside or below a panel. The window manager keeps
    // the bounds of creation for when the user leaves the state, and puts a
    // full-screen window on the monitor it stands on. Without one, nothing
    // acts on the state, and the window is given the monitor itself.
    if (WindowManagerRunning()) {
        if (isFullScreen() && !s->geometry().contains(geometry().center())) {
            showNormal();
            move(s->geometry().topLeft() + QPoint(kRestoredLeft, kRestoredTop));
        }
    } else {
        setGeometry(s->geometry());
    }
    showFullScreen();
    activateWindow();
}

QRect TForm1::RestoredBounds() const
{
    const QScreen* s = QGuiApplication::primaryScreen();
    const QPoint origin = s ? s->geometry().topLeft() : QPoint();
    return QRect(origin + QPoint(kRestoredLeft, kRestoredTop), QSize(kRestoredClientSize, kRestoredClientSize));
}

void TForm1::LeftFullScreen()
{
    // Window managers differ here: some give back the bounds the window had
    // before the state (openbox), others keep the full-screen size (IceWM).
    // Their answer comes as moves and resizes around the state change, in no
    // fixed order, so it is looked at once they have stopped.
    leftFullScreen_.start();
    restoredCheck_->start(kRestoredSettleMs);
}

void TForm1::CheckRestoredBounds()
{
    // Once per end of the state: whatever the user does to the window after
    // this is theirs. A window that went back to full screen or to a size of
    // its own meanwhile is left as it is.
    if (!windowedSize_.isEmpty() ||
        (windowState() & (Qt::WindowFullScreen | Qt::WindowMaximized | Qt::WindowMinimized)))
        return;
    const QRect bounds = RestoredBounds();
    if (OnWayland()) {
        // A position is the compositor's to choose there.
        if (size() != bounds.size())
            resize(bounds.size());
    } else if (geometry() != bounds) {
        setGeometry(bounds);
    }
}

void TForm1::WatchScreen(QScreen* s)
{
    connect(s, &QScreen::geometryChanged, this, &TForm1::QueuePlacement);
}

void TForm1::QueuePlacement()
{
    // Several changes come together (a monitor added, the primary moved,
    // modes changed): place the window once they are all in.
    if (placementQueued_)
        return;
    placementQueued_ = true;
    QMetaObject::invokeMethod(this, &TForm1::PlaceOnPrimaryMonitor, Qt::QueuedConnection);
}

void TForm1::KeepWindowedSize(QSize size)
{
    windowedSize_ = size;
    PlaceOnPrimaryMonitor();
}

bool TForm1::IsFormWindow(uint32_t window) const
{
    for (QWindow* w : QGuiApplication::allWindows())
        if (w->handle() && w->winId() == window)
            return IsPartOfThisWindow(w);
    return false;
}

void TForm1::FormDestroy()
{
    timer_.Stop();            // first: no tick may run against what follows
    waylandPointer_.reset();  // its objects refer to the surfaces
    // Deleting the surface releases its context; the quadric goes last.
    if (glContainer_)
        delete glContainer_;
    else
        delete GLView;
    glContainer_ = nullptr;
    GLView = nullptr;
    ReleaseQuadric();
}

bool TForm1::event(QEvent* e)
{
    if (e->type() == QEvent::WindowStateChange) {
        const auto* change = static_cast<QWindowStateChangeEvent*>(e);
        if ((change->oldState() & Qt::WindowFullScreen) && !(windowState() & Qt::WindowFullScreen))
            LeftFullScreen();
        else if (windowState() & Qt::WindowFullScreen)
            restoredCheck_->stop();
    }
    // In the toolkit's order, after every key event that reached the form
    // before the focus left it.
    if (e->type() == QEvent::WindowDeactivate)
        ReleaseHeldKeys();
    if (e->type() == QEvent::WindowActivate) {
        if (!activatedOnce_ || otherOwnWindowWasActive_)
            FormActivate();
        activatedOnce_ = true;
        otherOwnWindowWasActive_ = false;
    }
    return QWidget::event(e);
}

bool TForm1::IsPartOfThisWindow(const QWindow* w) const
{
    for (; w; w = w->parent())
        if (w == windowHandle())
            return true;
    return false;
}

bool TForm1::eventFilter(QObject* watched, QEvent* e)
{
    // The right button over the status bar and the monitor buttons.
    if (e->type() == QEvent::MouseButtonPress) {
        const auto* me = static_cast<QMouseEvent*>(e);
        if (me->button() == Qt::RightButton) {
            OpenPopupMenu(me->globalPosition().toPoint());
            return true;
        }
    }
    return QWidget::eventFilter(watched, e);
}

void TForm1::NoteRestoringMotion()
{
    // The window manager is still placing the window: look once it is done.
    if (restoredCheck_->isActive() && leftFullScreen_.elapsed() < kRestoredWaitMs)
        restoredCheck_->start(kRestoredSettleMs);
}

void TForm1::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    NoteRestoringMotion();
    if (glContainer_)
        glContainer_->setGeometry(rect());
    else
        GLView->setGeometry(rect());
    PlaceStatusBar();
    SB1->raise();
    for (QPushButton* b : {Button1, Button2, Button3, Button4})
        b->raise();
    FormResize();
    NoteClientOrigin();
}

void TForm1::moveEvent(QMoveEvent* e)
{
    QWidget::moveEvent(e);
    NoteRestoringMotion();
    NoteClientOrigin();
}

void TForm1::NoteClientOrigin()
{
    const TRect r = WindowDeviceRect(static_cast<uint32_t>(internalWinId()));
    SetClientOrigin({r.X, r.Y});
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

void TForm1::mousePressEvent(QMouseEvent* e)
{
    // The GL surface covers the form, but a compositor may keep its pointer
    // focus on the form's own surface: under sway, a pointer locked before
    // the GL surface was there clicks on the form.
    if (e->button() == Qt::RightButton)
        OpenPopupMenu(e->globalPosition().toPoint());
    else
        QWidget::mousePressEvent(e);
}

void TForm1::keyPressEvent(QKeyEvent* e)
{
    HandleKeyPress(*e);
}
void TForm1::keyReleaseEvent(QKeyEvent* e)
{
    HandleKeyRelease(*e);
}

void TForm1::HandleKeyPress(const QKeyEvent& e)
{
    const uint16_t shortcut = MenuShortcutFromQt(e.key(), e.modifiers());
    if (const int item = MenuItemForShortcut(shortcut); item >= 0) {
        MenuActions[item]->trigger();
        return;
    }
    // Auto-repeats count as presses.
    const uint16_t named = VirtualKeyFromQt(e.key(), e.modifiers(), e.nativeScanCode());
    FormKeyDown(*this, pressedKeys_.Press(e.nativeScanCode(), named, e.isAutoRepeat(), e.timestamp()));
}

void TForm1::HandleKeyRelease(const QKeyEvent& e)
{
    // The X server's auto-repeat sends a release before each repeated press;
    // only the release of the physical key is a key-up.
    if (e.isAutoRepeat())
        return;
    FormKeyUp(pressedKeys_.Release(e.nativeScanCode(), VirtualKeyFromQt(e.key(), e.modifiers(), e.nativeScanCode()),
                                   e.timestamp()));
}

void TForm1::ReleaseHeldKeys()
{
    // Their releases go to whoever has the focus now: walking stops here,
    // and a return starts nothing until a key is pressed again.
    pressedKeys_.Clear();
    StopAllWalking();
}

void TForm1::SetPointerLook(bool on)
{
    pointerLook_ = on;
}

void TForm1::FormMouseMove(int X, int Y)
{
    if (!pointerLook_)
        return;
    if (MouseLook(X, Y))
        Button1->setText(QString::fromStdString(MultiplierReadout(LookSnapshot())));
    RequestRepaint();
    SB1Panel->setText(QString::fromStdString(CameraReadout(CameraSnapshot())));
}

void TForm1::OpenPopupMenu(const QPoint& globalPos)
{
    ReleaseHeldKeys();  // the open menu takes the keys, their releases too
    FreeWaylandPointer();
    PopupMenu1->popup(globalPos);
}

void TForm1::InitializeGL()
{
    SetCreationGLState();
    // F6 may have been chosen before the context existed.
    SetPolygonAndLineSmoothing(SmoothingOff == 0);
}

void TForm1::FrameSwapped()
{
    UpdateFpsCounter(FpsCounter, TickCountMs());
    Button4->setText(QString::fromStdString(FpsReadout(FpsCounter.FramesPerSecond)));
}
