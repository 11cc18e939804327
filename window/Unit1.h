// SPDX-License-Identifier: MIT
// The main window TForm1 and its one instance Form1: the borderless
// full-screen form with its GL surface, the hidden status bar and monitor
// buttons, the popup menu, creation and teardown, and the routing of every
// window event (its own and the GL surface's signals) to the commands and the
// look model. What it offers the commands and the tick (TCommandHost,
// TTickHost) is defined in FormServices.cpp.
//
// Threads: everything here runs on the window thread except the TTickHost
// methods, which the tick thread calls; those only read atomics and queue
// work to the window thread.
#pragma once

#include <QElapsedTimer>
#include <QWidget>

#include <atomic>
#include <memory>

#include "commands/KeyTable.h"
#include "tick/Tick.h"
#include "window/KeyMap.h"

class QAction;
class QKeyEvent;
class QLabel;
class QMenu;
class QPushButton;
class QFrame;
class QScreen;
class QTimer;
class QWindow;
class TGLView;
class TPointerEvents;
class TWaylandPointer;

class TForm1 : public QWidget, public TCommandHost, public TTickHost {
    Q_OBJECT
public:
    TForm1();            // FormCreate
    ~TForm1() override;  // FormDestroy

    // Covers the primary monitor exactly, with or without a window manager,
    // and asks to be active; again whenever the monitors change.
    void PlaceOnPrimaryMonitor();
    // From now on a window of this size at the primary monitor's top left
    // instead of full screen, kept through monitor changes too.
    void KeepWindowedSize(QSize size);
    // Off: the pointer turns nothing and is left where the user puts it (a
    // benchmark flies a fixed path).
    void SetPointerLook(bool on);

    // Handlers, window thread.
    // The pointer's travel while the window holds it, in client device
    // pixels (see navigation/Recentre.h for which travel that is).
    void FormMouseMove(int X, int Y);
    void HandleKeyPress(const QKeyEvent& event);
    void HandleKeyRelease(const QKeyEvent& event);
    void OpenPopupMenu(const QPoint& globalPos);
    void InitializeGL();  // the GL state of creation, once the context exists

    // TCommandHost, window thread.
    void CloseMainWindow() override;
    bool MonitorVisible(int index) const override;
    void SetMonitorVisible(int index, bool visible) override;
    void ShowModalMessage(const std::string& text) override;
    void SetSmoothing(bool on) override;
    void RequestRepaint() override;  // also safe from the tick thread

    // TTickHost, any thread. The pointer goes back to the centre of the
    // client area as the server has it when the request runs.
    bool ApplicationActive() const override;
    void RecentreCursor() override;

    QFrame* SB1;       // the status bar
    QLabel* SB1Panel;  // the one panel, spanning the bar
    // The four monitors, read-outs of their own (commands/Readouts.h), as
    // buttons that do nothing when pressed.
    QPushButton* Button1;
    QPushButton* Button2;
    QPushButton* Button3;
    QPushButton* Button4;
    QMenu* PopupMenu1;
    QAction* MenuActions[kMenuItemCount];
    TGLView* GLView;

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void FormCreate();
    void FormDestroy();
    void FormResize();
    void FormActivate();
    void CreateControls();
    void CreatePopupMenu();
    void PlaceStatusBar();
    void FrameSwapped();
    // The focus left the form: every held key is released.
    void ReleaseHeldKeys();
    void WatchScreen(QScreen* screen);
    void QueuePlacement();
    bool IsFormWindow(uint32_t window) const;
    // On Wayland: takes or gives up the pointer lock as the hold decides.
    void HoldWaylandPointer();
    // On Wayland: the lock is given up before a menu or box of ours opens,
    // so the compositor's pointer is free for it.
    void FreeWaylandPointer();
    bool KeepsPointer() const;
    void NoteClientOrigin();
    QWidget* Monitor(int index) const;
    bool IsPartOfThisWindow(const QWindow* window) const;
    // The bounds of creation on the primary monitor as it stands now, in
    // logical pixels; the window's when the user leaves the full-screen state.
    QRect RestoredBounds() const;
    void LeftFullScreen();
    void CheckRestoredBounds();
    void NoteRestoringMotion();

    QWidget* glContainer_ = nullptr;
    TPeriodicTimer timer_;                             // the 10 ms tick
    std::unique_ptr<TPointerEvents> pointerEvents_;    // X11
    std::unique_ptr<TWaylandPointer> waylandPointer_;  // Wayland
    TPressedKeys pressedKeys_;
    bool placementQueued_ = false;
    QSize windowedSize_;  // empty: full screen
    // After the full-screen state ends: fires once the window manager's
    // moves and resizes have stopped, to look at what the window got.
    QTimer* restoredCheck_ = nullptr;
    QElapsedTimer leftFullScreen_;
    std::atomic<bool> appActive_{false};
    // The window system's keyboard focus on the form, as its own events in
    // their order show it. Under XWayland (sway, loaded) the toolkit may count
    // the application inactive after a message box closes although the server
    // never moved the focus off the form.
    std::atomic<bool> formFocused_{false};
    std::atomic<bool> pointerLook_{true};
    std::atomic<bool> repaintQueued_{false};
    // Activation sends its keys at the first activation and on a return from
    // another window of this program (a message box), not on a return from
    // another application.
    bool activatedOnce_ = false;
    bool otherOwnWindowWasActive_ = false;
};

extern TForm1* Form1;

// Before the QApplication exists: the compatibility-profile surface format.
void PrepareApplication();
// Creates Form1, shows it filling the screen and activates it.
TForm1* CreateMainWindow();
