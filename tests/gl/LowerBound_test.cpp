// SPDX-License-Identifier: MIT
// The frame's lower bound and the views where the rule for leaving things
// out is thinnest.
//
// The lower bound (offscreen/headless/LowerBound.h) is what the benchmark
// measures the program's frame against, so it must be trusted: drawing only
// the tiles and GLU objects it found winning a pixel gives the literal
// picture, colour and depth, bit for bit, and leaves most things out. The
// program's own choice, drawn the same way, gives the program's picture.
//
// The thin views put the eye where the occlusion buffer's premises are
// closest to failing: the ground just past a building's corner (a
// silhouette over the far ground), a lawn's edge under a kerb (ground under
// ground, a unit apart), the far side of a building seen through the gap
// between two others, the kiosk in front of a building, the sun and a
// street lamp half in view at the edge of the picture, and road tiles a
// fraction of a pixel tall at the far end of the road. Each is drawn at
// full size, the program's frame against the literal frame.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "commands/ProgramState.h"
#include "lighting/LightRig.h"
#include "navigation/CameraPath.h"
#include "offscreen/headless/LowerBound.h"
#include "scene/Frame.h"
#include "scene/Groups.h"
#include "tests/gl/FramePictures.h"
#include "tests/support/GLTestFixture.h"

namespace {

constexpr int kW = 640, kH = 360;
using LowerBoundTest = HeadlessGLTest<kW, kH>;

// A set of things drawn alone, the way the bound is.
TPicture DrawnAlone(const TCamera& cam, const TLowerBound& set)
{
    DrawLowerBoundFrame(kW, kH, cam, set);
    glFinish();
    return ReadPicture(kW, kH);
}

// The program's own choice, taken out of its frame and drawn the same way,
// must give its picture too: the places it notes for what the frame draws
// (past whole grids, rows and objects it leaves out) are the literal
// frame's places, or the benchmark's "chosen" frame would time other tiles.
TEST_F(LowerBoundTest, WhatWinsAPixelAndWhatTheProgramDrawsGiveTheirPicturesAlone)
{
    EnterLitStartState();
    for (const TPathView& view : CameraPath()) {
        const TPicture literal = RenderPicture(kW, kH, view.Camera, false);
        const TLowerBound bound = FindLowerBound(kW, kH, view.Camera);
        const TPicture oracle = DrawnAlone(view.Camera, bound);
        const TPictureDifference d = ComparePictures(oracle, literal);
        EXPECT_EQ(d.Pixels, 0) << view.Name << ": " << Describe(oracle, literal, d);
        EXPECT_EQ(bound.Objects, 21) << view.Name << ": the sun and four parts of each of five lamps";
        EXPECT_GT(bound.Things, 54000) << view.Name;
        EXPECT_LT(bound.WinningThings, bound.Things / 4) << view.Name << ": most of the frame wins no pixel";
        EXPECT_LE(bound.WinningObjects, bound.Objects) << view.Name;

        const TPicture program = RenderPicture(kW, kH, view.Camera, true);
        const TLowerBound chosen = FindProgramSet(kW, kH, view.Camera);
        const TPicture alone = DrawnAlone(view.Camera, chosen);
        const TPictureDifference c = ComparePictures(alone, program);
        EXPECT_EQ(c.Pixels, 0) << view.Name << ", the program's choice: " << Describe(alone, program, c);
        EXPECT_EQ(chosen.Things, bound.Things) << view.Name << ": the program's frame counts every literal place";
        EXPECT_LT(chosen.WinningThings, bound.Things / 2) << view.Name << ": the program leaves most things out";
    }
}

constexpr int kFullW = 1920, kFullH = 1080;
using ThinViewTest = HeadlessGLTest<kFullW, kFullH>;

struct TThinView {
    std::string Name;
    double Eye[3], Target[3];  // scene coordinates
};

// Camera values sit 7 further along -Z than the scene (the model offset).
TCamera CameraOf(const TThinView& v)
{
    return {v.Eye[0], v.Eye[1], v.Eye[2] - 7, v.Target[0], v.Target[1], v.Target[2] - 7, 0, 1, 0};
}

// A view from `eye` that puts `p` at the picture's top edge, or its left
// edge: the view turned by about the half field of view away from it.
TThinView AtEdge(const std::string& name, const double (&eye)[3], const float* p, bool top)
{
    const double d[3] = {p[0] - eye[0], p[1] - eye[1], p[2] - eye[2]};
    const double horizontal = std::hypot(d[0], d[2]);
    double yaw = std::atan2(d[2], d[0]), pitch = std::atan2(d[1], horizontal);
    if (top)
        pitch -= 30 * M_PI / 180;  // the vertical half field of view
    else
        yaw += 45.5 * M_PI / 180;  // about the horizontal one at 16:9
    TThinView v{name, {eye[0], eye[1], eye[2]}, {}};
    v.Target[0] = eye[0] + std::cos(pitch) * std::cos(yaw);
    v.Target[1] = eye[1] + std::sin(pitch);
    v.Target[2] = eye[2] + std::cos(pitch) * std::sin(yaw);
    return v;
}

TEST_F(ThinViewTest, TheProgramFrameIsTheLiteralFrameWhereTheRuleIsThinnest)
{
    EnterLitStartState();
    const float* sun = LightRig.LightPos[kSunLight];
    const float* lamp = LightRig.LightPos[0];
    const TThinView views[] = {
        {"the ground past a building's corner", {10, 1.7, 10}, {40, 0.5, -10}},
        {"the ground past a building's corner, low", {12, 0.9, 6}, {35, 0.2, -2}},
        {"a lawn's edge under a kerb", {12, 0.8, -40}, {9, -1, -58}},
        {"a lawn's edge under a kerb, grazing", {20, 0.6, -30}, {14, -0.6, -70}},
        {"the far side of a building through the gap between two others", {-5, 20, -4}, {60, 20, -4}},
        {"the far side of a building through the gap between two others, high", {-10, 45, -4}, {70, 30, -4.5}},
        {"the kiosk in front of a building", {-5, 3, -30}, {-25, 3, -55}},
        {"the kiosk in front of a building, from its roof's height", {-10, 6.2, -40}, {-24, 5.5, -55}},
        AtEdge("the sun half in view at the top", {0, 3, 20}, sun, true),
        AtEdge("the sun half in view at the side", {0, 3, 20}, sun, false),
        AtEdge("a street lamp half in view at the top", {5, 2, 15}, lamp, true),
        AtEdge("a street lamp half in view at the side", {5, 2, 15}, lamp, false),
        {"road tiles a fraction of a pixel tall at the far end", {-4, 0.35, 118}, {-4, 0.3, -80}},
        {"road tiles a fraction of a pixel tall along the road along X", {-98, 0.3, -71}, {101, 0.28, -71}},
    };
    int leftOut = 0;
    for (const TThinView& v : views) {
        const TCamera cam = CameraOf(v);
        TLeftOut none, out;
        const TPicture literal = RenderPicture(kFullW, kFullH, cam, false, 0, &none);
        const TPicture program = RenderPicture(kFullW, kFullH, cam, true, 0, &out);
        const TPictureDifference d = ComparePictures(program, literal);
        EXPECT_EQ(d.Pixels, 0) << v.Name << ": " << out.Hidden << " tiles left out unseen, " << out.Occluded
                               << " of them covered; " << Describe(program, literal, d);
        leftOut += out.Hidden > 0;
    }
    EXPECT_GE(leftOut, 10) << "the views must leave out tiles that cannot be seen";
}

}  // namespace
