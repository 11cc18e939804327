// SPDX-License-Identifier: MIT
// The program's frame against the literal frame from seeded random eyes and
// directions all over the scene: anywhere, inside a building, between the
// pillars under an upper block, under the ground, on a face's plane, just
// outside a wall, far above; the scene groups all shown or one switched off,
// in turn. Colour and depth must be the literal frame's, bit for bit. A
// failure names the seed that makes its view (kFirstSeed + case number).
//
// Why immediate mode on both sides: the skipping frame only exists in
// immediate mode (nothing is left out while a display list is compiled), and
// the literal frame in immediate mode renders the same pixels every time
// (the path test checks that after different amounts of earlier drawing);
// where a difference shows, the literal frame is rendered again to tell a
// fault of the skipping from an unstable literal frame.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <sstream>
#include <string>

#include "commands/ProgramState.h"
#include "scene/BuildingModel.h"
#include "scene/Groups.h"
#include "scene/SceneState.h"
#include "tests/gl/FramePictures.h"
#include "tests/support/GLTestFixture.h"

namespace {

// Small pictures keep the many frames quick, also in the sanitizer build.
constexpr int kW = 320, kH = 180;
constexpr int kCases = 560;
constexpr uint64_t kFirstSeed = 20261216;

using FrameIdentityTest = HeadlessGLTest<kW, kH>;

struct TView {
    std::string Kind;
    double Eye[3];  // scene coordinates
    double Dir[3];
    double Up[3];
    TSceneToggles Groups;
};

class TRandom {
public:
    explicit TRandom(uint64_t seed) : G_(seed) {}
    double U(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(G_); }
    int I(int n) { return std::uniform_int_distribution<int>(0, n - 1)(G_); }
    void Direction(double (&d)[3])
    {
        std::normal_distribution<double> n;
        double len = 0;
        while (len < 1e-3) {
            for (double& v : d)
                v = n(G_);
            len = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        }
        for (double& v : d)
            v /= len;
    }

private:
    std::mt19937_64 G_;
};

// A model point of building b in scene coordinates (its placement turns
// about Y only).
void Place(int b, const double (&p)[3], double (&out)[3])
{
    const TBuildingPlacement& pl = BuildingPlacements[b];
    const double a = pl.RotY * M_PI / 180, c = std::cos(a), s = std::sin(a);
    out[0] = pl.X + c * p[0] + s * p[2];
    out[1] = pl.Y + p[1];
    out[2] = pl.Z - s * p[0] + c * p[2];
}

// A random point in a random box of a random part's solid.
void InsideSomePart(TRandom& r, double (&p)[3])
{
    const TPart& part = BuildingModel[static_cast<size_t>(r.I(static_cast<int>(BuildingModel.size())))];
    const TBox& b = part.Solid->Boxes[static_cast<size_t>(r.I(static_cast<int>(part.Solid->Boxes.size())))];
    for (int i = 0; i < 3; ++i)
        p[i] = r.U(b.Lo[i], b.Hi[i]);
}

TView MakeView(uint64_t seed, int n)
{
    TRandom r(seed);
    TView v{};
    double model[3];
    const int b = r.I(kBuildingCount);
    switch (n % 7) {
    case 0:
        v.Kind = "anywhere";
        v.Eye[0] = r.U(-130, 140), v.Eye[1] = r.U(0.5, 70), v.Eye[2] = r.U(-180, 130);
        break;
    case 1:
        v.Kind = "inside building " + std::to_string(b + 1);
        InsideSomePart(r, model);
        Place(b, model, v.Eye);
        break;
    case 2:
        v.Kind = "between the pillars under building " + std::to_string(b + 1);
        model[0] = r.U(-1, 41), model[1] = r.U(0, 8), model[2] = r.I(2) ? r.U(-4, 1) : r.U(-15, -14);
        Place(b, model, v.Eye);
        break;
    case 3:
        v.Kind = "under the ground";
        v.Eye[0] = r.U(-130, 140), v.Eye[1] = r.U(-6, 0.5), v.Eye[2] = r.U(-180, 130);
        break;
    case 4: {
        // On the plane of a random wall of building b, somewhere near it.
        const TPart& part = BuildingModel[static_cast<size_t>(r.I(static_cast<int>(BuildingModel.size())))];
        const TWall& w = part.Walls[static_cast<size_t>(r.I(static_cast<int>(part.Walls.size())))];
        const int axis = w.Face == fcBottom || w.Face == fcTop ? 1 : w.Face == fcFront || w.Face == fcBack ? 2 : 0;
        model[0] = r.U(-10, 50), model[1] = r.U(-2, 70), model[2] = r.U(-25, 10);
        const double t[3] = {double(part.X) + w.X, double(part.Y) + w.Y, double(part.Z) + w.Z};
        model[axis] = t[axis];
        v.Kind = "on a face's plane of building " + std::to_string(b + 1);
        Place(b, model, v.Eye);
        break;
    }
    case 5: {
        // Near building b: a point of one of its solids moved along one axis.
        InsideSomePart(r, model);
        const int axis = r.I(3);
        model[axis] += (r.I(2) ? 1 : -1) * r.U(0, 45);
        v.Kind = "near building " + std::to_string(b + 1);
        Place(b, model, v.Eye);
        break;
    }
    default:
        v.Kind = "far above";
        v.Eye[0] = r.U(-150, 150), v.Eye[1] = r.U(150, 600), v.Eye[2] = r.U(-200, 150);
        break;
    }
    r.Direction(v.Dir);
    if (v.Kind == "far above")
        v.Dir[1] = -std::fabs(v.Dir[1]) - 0.5;
    v.Up[1] = 1;
    if (r.I(5) == 0)
        r.Direction(v.Up);  // the up vector tilted, as the arrow keys do
    const double cross[3] = {v.Dir[1] * v.Up[2] - v.Dir[2] * v.Up[1], v.Dir[2] * v.Up[0] - v.Dir[0] * v.Up[2],
                             v.Dir[0] * v.Up[1] - v.Dir[1] * v.Up[0]};
    if (std::sqrt(cross[0] * cross[0] + cross[1] * cross[1] + cross[2] * cross[2]) < 1e-3)
        v.Up[0] = 1, v.Up[1] = 0, v.Up[2] = 0;
    // All groups shown, then each one switched off, in turn.
    v.Groups = {1, 1, 1, 1};
    switch ((n / 7) % 5) {
    case 1: v.Groups.ShowBuildings = 0; break;
    case 2: v.Groups.ShowGrass = 0; break;
    case 3: v.Groups.ShowRoad = 0; break;
    case 4: v.Groups.ShowKiosk = 0; break;
    default: break;
    }
    return v;
}

// Camera values sit 7 further along -Z than the scene (the model offset).
TCamera CameraOf(const TView& v)
{
    return {v.Eye[0], v.Eye[1], v.Eye[2] - 7, v.Eye[0] + 3 * v.Dir[0], v.Eye[1] + 3 * v.Dir[1],
            v.Eye[2] - 7 + 3 * v.Dir[2], v.Up[0], v.Up[1], v.Up[2]};
}

std::string Name(const TView& v, uint64_t seed)
{
    std::ostringstream s;
    s.precision(17);
    s << "seed " << seed << " (" << v.Kind << "), camera " << v.Eye[0] << " " << v.Eye[1] << " " << v.Eye[2] - 7
      << " looking along " << v.Dir[0] << " " << v.Dir[1] << " " << v.Dir[2] << " up " << v.Up[0] << " " << v.Up[1]
      << " " << v.Up[2] << ", groups B" << int(v.Groups.ShowBuildings) << " G" << int(v.Groups.ShowGrass) << " R"
      << int(v.Groups.ShowRoad) << " K" << int(v.Groups.ShowKiosk);
    return s.str();
}

TEST_F(FrameIdentityTest, ProgramFrameIsTheLiteralFrameBitForBitFromRandomViews)
{
    EnterLitStartState();
    int failures = 0, viewsHiding = 0;
    for (int n = 0; n < kCases && failures < 10; ++n) {
        const uint64_t seed = kFirstSeed + static_cast<uint64_t>(n);
        const TView v = MakeView(seed, n);
        SceneToggles = v.Groups;
        const TCamera cam = CameraOf(v);
        TLeftOut out;
        const TPicture literal = RenderPicture(kW, kH, cam, false);
        const TPicture skipping = RenderPicture(kW, kH, cam, true, 0, &out);
        viewsHiding += out.Hidden > 0;
        const TPictureDifference d = ComparePictures(skipping, literal);
        if (d.Pixels == 0)
            continue;
        ++failures;
        const bool stable = ComparePictures(RenderPicture(kW, kH, cam, false, 777), literal).Pixels == 0;
        ADD_FAILURE() << Name(v, seed) << ": " << out.Hidden << " hidden tiles left out; "
                      << Describe(skipping, literal, d)
                      << (stable ? "" : " (the literal frame itself differs between renderings here)");
    }
    SceneToggles = {1, 1, 1, 1};
    EXPECT_GT(viewsHiding, kCases / 3) << "the random views must exercise the hiding";
}

}  // namespace
