// SPDX-License-Identifier: MIT
// What the main window offers the commands and the tick: closing, the
// monitor controls and the status bar's place, modal messages, the smoothing
// switch, repaint requests and the pointer's re-centring (the TCommandHost
// and TTickHost sides of TForm1). They call down into the lower layers and Qt,
// not into the form's handlers (a modal message's own event loop still
// delivers events to them while it runs).
#include <QApplication>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include "navigation/PointerLock.h"
#include "navigation/Recentre.h"
#include "scene/Frame.h"
#include "window/Desktop.h"
#include "window/GLView.h"
#include "window/PointerEvents.h"
#include "window/Unit1.h"
#include "window/WaylandPointer.h"

namespace {
constexpr int kStatusBarHeight = 19;
}  // namespace

void TForm1::PlaceStatusBar()
{
    SB1->setGeometry(0, height() - kStatusBarHeight, width(), kStatusBarHeight);
    SB1Panel->setGeometry(2, 0, width() - 4, kStatusBarHeight);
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
    QMessageBox box(QMessageBox::NoIcon, QGuiApplication::applicationDisplayName(), shown, QMessageBox::Ok, this);
    // Nothing activates a window by itself without a window manager: take
    // the focus so Return closes the box, and give it back afterwards, which
    // is the re-activation that sends E and Backspace again.
    QTimer::singleShot(0, &box, [&box] {
        box.raise();
        box.activateWindow();
    });
    FreeWaylandPointer();
    box.exec();
    activateWindow();
    if (waylandPointer_)
        HoldWaylandPointer();
}

void TForm1::SetSmoothing(bool on)
{
    GLView->SetSmoothing(on);
}

void TForm1::RequestRepaint()
{
    // One queued request at a time: they merge into one paint anyway, and the
    // tick must not flood the window thread's queue while a frame is slow.
    if (repaintQueued_.exchange(true))
        return;
    QMetaObject::invokeMethod(
        this,
        [this] {
            repaintQueued_ = false;
            if (GLView)
                GLView->update();
        },
        Qt::QueuedConnection);
}

void TForm1::RecentreCursor()
{
    // On the window thread, where the pointer's events are read, so that the
    // first hold's warp is in their order (see navigation/Recentre.h).
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (waylandPointer_) {
                HoldWaylandPointer();  // a locked pointer stays where it is: nothing to re-centre
                return;
            }
            if (!pointerEvents_)
                return;
            NoteOwnWindow(QApplication::activePopupWidget() || QApplication::activeModalWidget());
            pointerEvents_->SettlePeriod();
            HoldPointer(KeepsPointer(), WindowDeviceRect(static_cast<uint32_t>(internalWinId())), WarpPointer);
        },
        Qt::QueuedConnection);
}

void TForm1::HoldWaylandPointer()
{
    if (!waylandPointer_ || !GLView)
        return;
    NoteLockOwnWindow(QApplication::activePopupWidget() || QApplication::activeModalWidget());
    const qreal ratio = GLView->devicePixelRatio();
    const double hintX = GLView->width() / 2.0, hintY = GLView->height() / 2.0;
    const TPoint centre{static_cast<int>(hintX * ratio), static_cast<int>(hintY * ratio)};
    waylandPointer_->Hold(KeepsPointer(), centre, hintX, hintY);
}

void TForm1::FreeWaylandPointer()
{
    if (!waylandPointer_)
        return;
    NoteLockOwnWindow(true);
    waylandPointer_->Hold(false, PointerLockState.Centre, 0, 0);
}

bool TForm1::KeepsPointer() const
{
    // What the server's events cannot show yet: the menu or a message box
    // this window has just opened takes the pointer as soon as it is open.
    // Whether the window holds the pointer otherwise is HoldsPointer's
    // decision alone.
    return pointerLook_ && ApplicationActive() && isVisible() && !QApplication::activePopupWidget() &&
           !QApplication::activeModalWidget();
}

bool TForm1::ApplicationActive() const
{
    return appActive_ || formFocused_;
}
