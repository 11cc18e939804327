// SPDX-License-Identifier: MIT
// Points and rectangles of device pixels in screen coordinates, shared by the
// pointer bookkeeping and the window layer's facts about the desktop.
#pragma once

struct TPoint {
    int X, Y;
    friend bool operator==(const TPoint&, const TPoint&) = default;
};

struct TRect {
    int X, Y, W, H;
    bool Contains(TPoint p) const { return p.X >= X && p.X < X + W && p.Y >= Y && p.Y < Y + H; }
    friend bool operator==(const TRect&, const TRect&) = default;
};

// The centre of a monitor or a client area: half its size, rounded to the
// nearest pixel with halves to the even neighbour, from its origin.
TPoint CentreOf(const TRect& area);
