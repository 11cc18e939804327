// SPDX-License-Identifier: MIT
// The X server's pointer, raw motion and focus events for the form, read in
// the order the server made them (a native event filter sees them before Qt
// reorders or merges anything), handed to the pointer bookkeeping of
// navigation/Recentre.h; and the pointer warp that keeps the pointer off the
// screen's edges.
//
// Limits: reads XInput 2 pointer events, which Qt 6 uses wherever the server
// offers them (every X.Org server of the last decade); core pointer events
// are left alone. One X screen; master pointers as they were at start.
#pragma once

#include <QAbstractNativeEventFilter>

#include <cstdint>
#include <functional>
#include <vector>

#include "navigation/Recentre.h"

class TPointerEvents : public QAbstractNativeEventFilter {
public:
    struct Hooks {
        std::function<bool(uint32_t window)> OwnsWindow;  // one of the form's own windows
        std::function<uint32_t()> TopWindow;              // the form's top-level window
        std::function<void(TPoint client)> Travel;        // counted travel, to FormMouseMove
        std::function<bool()> OwnWindowOpen;              // our menu or a message box of ours is open
        std::function<void(bool focused)> Focus;          // the X focus entered or left the form
    };
    explicit TPointerEvents(Hooks hooks);

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;
    // Once per re-centring period: a raw report with no event after it.
    void SettlePeriod();

private:
    bool FromMasterPointer(uint16_t device) const;

    Hooks hooks_;
    uint8_t inputOpcode_ = 0;  // XInput's major opcode; 0 when the server has none
    std::vector<uint16_t> masterPointers_;
};

// Moves the pointer to a screen position in device pixels on Qt's own
// connection and returns the request's sequence number (the first hold's
// warp marks where counted travel begins).
uint32_t WarpPointer(TPoint screen);
