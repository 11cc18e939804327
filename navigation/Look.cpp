// SPDX-License-Identifier: MIT
// The mouse-look rule and the look keys; see Look.h.
//
// CenterX moves linearly with the mouse and CenterZ is derived from the look
// circle on the side mnojZ1 names; at the circle's edge both multipliers flip
// so that continued movement carries the point round the other half.
#include "navigation/Look.h"

#include <cmath>

#include "navigation/Motion.h"
#include "navigation/PointerLock.h"
#include "navigation/Recentre.h"

void InitNavigation(const std::function<void(int x, int y)>& moveCursor)
{
    std::lock_guard lock(NavLock);
    moveCursor(320, 240);
    ResetRecentre();
    ResetPointerLock();
    LookState.LastMouseX = 320;
    LookState.LastMouseY = 240;
    LookState.mnojX1 = 1;
    LookState.mnojZ1 = -1;
    MotionState.HeldW = MotionState.HeldS = MotionState.HeldA = MotionState.HeldD = 0;
    Camera = kStartCamera;
}

namespace {

// Horizontal look: move CenterX, stop it at the circle's edge (flipping the
// multipliers there) and put CenterZ back on the circle.
void HorizontalLookLocked(double dx)
{
    TCamera& c = Camera;
    c.CenterX = c.CenterX + dx * LookState.mnojX1 / kMouseScale;
    const double right = c.EyeX + kLookRadius;
    const double left = c.EyeX - kLookRadius;
    // Moving right, landing exactly on an edge counts as leaving the range;
    // moving left it does not.
    const bool outside = dx < 0 ? (c.CenterX > right || c.CenterX < left) : (c.CenterX >= right || c.CenterX <= left);
    if (outside) {
        c.CenterX = dx * LookState.mnojX1 > 0 ? right : left;
        LookState.mnojX1 = static_cast<int8_t>(-LookState.mnojX1);
        LookState.mnojZ1 = static_cast<int8_t>(-LookState.mnojZ1);
    }
    const double across = c.EyeX - c.CenterX;
    // The absolute value keeps the root defined when rounding puts CenterX a hair past an edge.
    c.CenterZ = c.EyeZ + LookState.mnojZ1 * std::sqrt(std::fabs(kLookRadius * kLookRadius - across * across));
}

// Vertical look: the band is tested before the change and nothing clamps
// after it, so one event may overshoot the band by its own size.
void VerticalLookLocked(double dy)
{
    TCamera& c = Camera;
    if (dy < 0 && c.CenterY < c.EyeY + kVerticalBand)
        c.CenterY = c.CenterY - dy / kMouseScale;
    if (dy > 0 && c.CenterY > c.EyeY - kVerticalBand)
        c.CenterY = c.CenterY - dy / kMouseScale;
}

}  // namespace

bool MouseLook(int X, int Y)
{
    std::lock_guard lock(NavLock);
    const double dx = static_cast<double>(X) - LookState.LastMouseX;
    const double dy = static_cast<double>(Y) - LookState.LastMouseY;
    if (dx != 0)
        HorizontalLookLocked(dx);
    VerticalLookLocked(dy);
    RecomputeStepsLocked();
    LookState.LastMouseX = static_cast<float>(X);
    LookState.LastMouseY = static_cast<float>(Y);
    return dx != 0;
}

void LookAlong(int dirX, int dirZ)
{
    std::lock_guard lock(NavLock);
    Camera.CenterX = Camera.EyeX + dirX * kLookRadius;
    Camera.CenterZ = Camera.EyeZ + dirZ * kLookRadius;
}

void LookAtOriginLine()
{
    std::lock_guard lock(NavLock);
    Camera.CenterX = 0;
    Camera.CenterY = 0;
}

void TiltUp(double delta)
{
    std::lock_guard lock(NavLock);
    Camera.UpX += delta;
    Camera.UpZ -= delta;
}

TCamera CameraSnapshot()
{
    std::lock_guard lock(NavLock);
    return Camera;
}

TLookState LookSnapshot()
{
    std::lock_guard lock(NavLock);
    return LookState;
}
