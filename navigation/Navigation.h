// SPDX-License-Identifier: MIT
// The navigation records: the camera, the mouse-look state and the held-key
// motion state, with the one lock that guards all three.
//
// Ownership: written by the window thread (mouse look, look keys, key down
// and up, the help suspension, the pointer's re-centring) and by the tick
// thread (motion step). Every reader and writer on either thread holds NavLock for
// its whole read or update; nothing done under NavLock waits for the other
// thread. Reset only by InitNavigation at window creation.
#pragma once

#include <cstdint>
#include <mutex>

struct TCamera {
    double EyeX, EyeY, EyeZ;
    double CenterX, CenterY, CenterZ;
    double UpX, UpY, UpZ;
};

// Where InitNavigation puts the camera: eye (0.1, 3, 1), look-at point
// (-0.3, 4, -2), up (0, 1, 0).
inline constexpr TCamera kStartCamera = {0.1, 3, 1, -0.3, 4, -2, 0, 1, 0};

struct TLookState {
    int8_t mnojX1;     // sign with which rightward mouse movement changes CenterX
    int8_t mnojZ1;     // side of the eye (along Z) on which the look-at point lies
    float LastMouseX;  // look reference, client pixels
    float LastMouseY;
};

struct TStepVector {
    float X;
    float Z;
};

struct TMotionState {
    uint8_t HeldW, HeldS, HeldA, HeldD;
    TStepVector StepW, StepS, StepA, StepD;
};

extern TCamera Camera;
extern TLookState LookState;
extern TMotionState MotionState;
extern std::mutex NavLock;

// The records as they stand at program start, before InitNavigation.
void ResetNavigationRecords();
