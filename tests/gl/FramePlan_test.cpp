// SPDX-License-Identifier: MIT
// The cover worked out on the plan's worker thread, beside the drawing:
//  - while it is being built the plan judges nothing covered, and once it
//    is awaited it judges every candidate exactly as a cover built on the
//    drawing thread from the same occluders does;
//  - a frame that ends before it awaits the cover leaves the plan sound for
//    the next one.
// The candidates are squares of the ground all over the street, judged
// from views of the camera path; some of them lie behind buildings.
//  - a tile that GL clips at a side of the view covers nothing along the
//    diagonal it is drawn split by, where its two triangles are clipped
//    one by one, and still covers the rest of itself.
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "commands/ProgramState.h"
#include "navigation/CameraPath.h"
#include "scene/Frame.h"
#include "scene/FramePlan.h"
#include "scene/Groups.h"
#include "tests/gl/FramePictures.h"
#include "tests/support/GLTestFixture.h"

namespace {

constexpr int kW = 480, kH = 270;

using FramePlanTest = HeadlessGLTest<kW, kH>;

void AddBuildings(TFramePlan& plan, const TMatrix& base, unsigned)
{
    AddBuildingOccluders(plan, base);
}

// What the plan says of each ground square, 2 units across, at road level.
std::vector<TSeen> JudgeGround(const TFramePlan& plan, const TMatrix& base)
{
    std::vector<TSeen> seen;
    for (double x = -120; x < 160; x += 2)
        for (double z = -210; z < 130; z += 2) {
            const TPoint3 corner[4] = {{x, 0, z}, {x + 2, 0, z}, {x + 2, 0, z + 2}, {x, 0, z + 2}};
            seen.push_back(plan.Quad(base, corner));
        }
    return seen;
}

int Differing(const std::vector<TSeen>& a, const std::vector<TSeen>& b)
{
    int n = a.size() == b.size() ? 0 : -1;
    for (size_t i = 0; n >= 0 && i < a.size(); ++i)
        n += a[i] != b[i] ? 1 : 0;
    return n;
}

int Count(const std::vector<TSeen>& seen, TSeen what)
{
    int n = 0;
    for (TSeen s : seen)
        n += s == what ? 1 : 0;
    return n;
}

TEST_F(FramePlanTest, TheCoverBuiltBesideTheDrawingJudgesAsOneBuiltInline)
{
    EnterLitStartState();
    TFramePlan& plan = FramePlan();
    int covered = 0;
    for (const TPathView& view : CameraPath()) {
        SCOPED_TRACE(view.Name);
        ASSERT_TRUE(SetupFrameMatrices(kW, kH, view.Camera));

        plan.Begin();
        ASSERT_TRUE(plan.MayLeaveOutUnseen());
        const TMatrix base = plan.Clip();
        AddBuildingOccluders(plan, base);
        plan.BuildCover();
        const std::vector<TSeen> inline_ = JudgeGround(plan, base);
        plan.End();

        plan.Begin();
        plan.StartCover(AddBuildings, base, 0);
        EXPECT_EQ(Count(JudgeGround(plan, base), TSeen::Covered), 0) << "covered before the cover was awaited";
        plan.AwaitCover();
        const std::vector<TSeen> beside = JudgeGround(plan, base);
        plan.End();

        EXPECT_EQ(Differing(beside, inline_), 0) << "squares judged otherwise";
        covered += Count(inline_, TSeen::Covered);
    }
    EXPECT_GT(covered, 0) << "no view hides any ground behind a building";
}

TEST_F(FramePlanTest, AFrameEndedBeforeItsCoverIsAwaitedLeavesThePlanSound)
{
    EnterLitStartState();
    const TCamera cam = CameraPath().front().Camera;
    ASSERT_TRUE(SetupFrameMatrices(kW, kH, cam));
    TFramePlan& plan = FramePlan();

    plan.Begin();
    const TMatrix base = plan.Clip();
    AddBuildingOccluders(plan, base);
    plan.BuildCover();
    const std::vector<TSeen> expected = JudgeGround(plan, base);
    plan.End();
    ASSERT_GT(Count(expected, TSeen::Covered), 0);

    for (int round = 0; round < 3; ++round) {
        plan.Begin();
        plan.StartCover(AddBuildings, base, 0);
        plan.End();  // not awaited
    }
    plan.Begin();
    plan.StartCover(AddBuildings, base, 0);
    plan.AwaitCover();
    EXPECT_EQ(Differing(JudgeGround(plan, base), expected), 0) << "the worker's earlier jobs left their marks";
    plan.End();

    // And a whole frame after all that draws the literal frame's picture.
    const TPicture program = RenderPicture(kW, kH, cam, true), literal = RenderPicture(kW, kH, cam, false);
    const TPictureDifference d = ComparePictures(program, literal);
    EXPECT_EQ(d.Pixels, 0) << Describe(program, literal, d);
}

TEST_F(FramePlanTest, ATileClippedAtASideOfTheViewCoversNothingAlongItsDiagonal)
{
    EnterLitStartState();
    glViewport(0, 0, kW, kH);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // Square in the view, wide in the window: a square tile's diagonal
    // then runs at a slope of 9/16, which passes close to samples all along.
    gluPerspective(60, 1, 1, 100);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    TFramePlan& plan = FramePlan();
    plan.Begin();
    ASSERT_TRUE(plan.MayLeaveOutUnseen());
    const TMatrix base = plan.Clip();
    // One tile 5 units away, x from -4 to 0 and y from -1.5 to 2.5: the
    // view's left side (x = -2.89 there) cuts it, and so it cuts the
    // diagonal from (0, -1.5) to (-4, 2.5) along which the drawing splits
    // a tile that GL clips.
    plan.AddFaceOccluder(base, {fcFront, 1, 1, 4.0f, {-2, -1.5f, -5}});
    plan.BuildCover();
    // Candidates three times as far, right behind what they are asked of.
    auto behind = [&](const TPoint3(&near)[4]) {
        TPoint3 far[4];
        for (int k = 0; k < 4; ++k)
            far[k] = {near[k].X * 3, near[k].Y * 3, near[k].Z * 3};
        return plan.Quad(base, far);
    };
    const TPoint3 inside[4] = {{-0.65, 1.45, -5}, {-0.55, 1.45, -5}, {-0.55, 1.55, -5}, {-0.65, 1.55, -5}};
    EXPECT_EQ(behind(inside), TSeen::Covered) << "the tile covers nothing behind it";
    // Strips about a quarter of a pixel wide, from 15 to 48 pixels off the
    // window's left side, short of the tile's centre where the diagonals
    // cross. Along the diagonal the drawing splits by, where the two
    // triangles' own points on the side part, a crack shows what lies
    // behind; along the other one the tile covers what lies behind.
    const double w = 0.0015;
    const TPoint3 alongSplit[4] = {
        {-2.7 + w, 1.2 + w, -5}, {-2.3 + w, 0.8 + w, -5}, {-2.3 - w, 0.8 - w, -5}, {-2.7 - w, 1.2 - w, -5}};
    EXPECT_EQ(behind(alongSplit), TSeen::Maybe) << "covered along the diagonal where a crack may open";
    const TPoint3 acrossSplit[4] = {
        {-2.7 + w, -0.2 - w, -5}, {-2.3 + w, 0.2 - w, -5}, {-2.3 - w, 0.2 + w, -5}, {-2.7 - w, -0.2 + w, -5}};
    EXPECT_EQ(behind(acrossSplit), TSeen::Covered) << "not covered along the diagonal it is not split by";
    plan.End();
}

}  // namespace
