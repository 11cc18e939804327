// SPDX-License-Identifier: MIT
// The program's frame against the literal frame from seeded random eyes and
// directions all over the scene: anywhere, inside a building, between the
// pillars under an upper block, under the ground, on a face's plane, just
// outside a wall, far above; the scene groups all shown or one switched off,
// in turn. Colour and depth must be the literal frame's, bit for bit. A
// failure names the seed that makes its view (kFirstSeed + case number).
//
// The band: eyes a ten-thousandth to a tenth of a unit off the plane of a
// wall, a roof, an underside or a face of the kiosk's roof slab, near the
// face and hundreds of units away, looking at one of its edges; one view in
// eight with polygon smoothing on. There a face seen edge-on is a sliver
// finer than the rasterizer's sub-pixel grid. Views found to differ there
// once are kept as fixed cases, with the camera path, at full size. Eyes up
// to 150 high and far outside the street look at a building or the kiosk.
//
// Why both frames are drawn directly, not from a display list: the skipping
// frame only exists outside a list (nothing is left out while a display
// list is compiled), and the literal frame drawn directly renders the same
// pixels every time (the path test checks that after different amounts of
// earlier drawing);
// where a difference shows, the literal frame is rendered again to tell a
// fault of the skipping from an unstable literal frame.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "commands/ProgramState.h"
#include "navigation/CameraPath.h"
#include "scene/BuildingModel.h"
#include "scene/Frame.h"
#include "scene/Groups.h"
#include "scene/Primitives.h"
#include "scene/SceneState.h"
#include "tests/gl/FramePictures.h"
#include "tests/support/GLTestFixture.h"

namespace {

// Small pictures keep the many frames quick, also in the sanitizer build.
constexpr int kW = 320, kH = 180;
constexpr int kCases = 560;
constexpr uint64_t kFirstSeed = 20261216;

using FrameIdentityTest = HeadlessGLTest<kW, kH>;

constexpr int kWholeFrame = -2, kKioskOnly = -1;

struct TView {
    std::string Kind;
    double Eye[3];  // scene coordinates
    double Dir[3];
    double Up[3];
    TSceneToggles Groups;
    bool Smooth = false;  // polygon and line smoothing (the F6 item)
    // The band views draw one model only (the proof leans on its own faces
    // alone): a building's index, or kKioskOnly; the whole frame when kWholeFrame.
    int Only = kWholeFrame;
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
    const TBox& b = part.Solid[static_cast<size_t>(r.I(static_cast<int>(part.Solid.size())))];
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
    case 1:
        v.Groups.ShowBuildings = 0;
        break;
    case 2:
        v.Groups.ShowGrass = 0;
        break;
    case 3:
        v.Groups.ShowRoad = 0;
        break;
    case 4:
        v.Groups.ShowKiosk = 0;
        break;
    default:
        break;
    }
    return v;
}

// Camera values sit 7 further along -Z than the scene (the model offset).
TCamera CameraOf(const TView& v)
{
    return {
        v.Eye[0], v.Eye[1], v.Eye[2] - 7, v.Eye[0] + 3 * v.Dir[0], v.Eye[1] + 3 * v.Dir[1], v.Eye[2] - 7 + 3 * v.Dir[2],
        v.Up[0],  v.Up[1],  v.Up[2]};
}

std::string Name(const TView& v, uint64_t seed)
{
    std::ostringstream s;
    s.precision(17);
    s << "seed " << seed << " (" << v.Kind << "), camera " << v.Eye[0] << " " << v.Eye[1] << " " << v.Eye[2] - 7
      << " looking along " << v.Dir[0] << " " << v.Dir[1] << " " << v.Dir[2] << " up " << v.Up[0] << " " << v.Up[1]
      << " " << v.Up[2] << ", groups B" << int(v.Groups.ShowBuildings) << " G" << int(v.Groups.ShowGrass) << " R"
      << int(v.Groups.ShowRoad) << " K" << int(v.Groups.ShowKiosk) << (v.Smooth ? ", smoothing on" : "")
      << (v.Only == kKioskOnly ? ", only the kiosk drawn"
          : v.Only >= 0        ? ", only building " + std::to_string(v.Only + 1) + " drawn"
                               : "");
    return s.str();
}

// Looking from the eye at `target`, the up vector upright or (one view in
// `tilted`) turned at random; kept off the line of sight.
void Aim(TRandom& r, TView& v, const double (&target)[3], int tilted)
{
    double len = 0;
    for (int i = 0; i < 3; ++i) {
        v.Dir[i] = target[i] - v.Eye[i];
        len += v.Dir[i] * v.Dir[i];
    }
    len = std::sqrt(len);
    for (double& d : v.Dir)
        d /= len;
    v.Up[0] = 0, v.Up[1] = 1, v.Up[2] = 0;
    if (r.I(tilted) == 0)
        r.Direction(v.Up);
    const double cross[3] = {v.Dir[1] * v.Up[2] - v.Dir[2] * v.Up[1], v.Dir[2] * v.Up[0] - v.Dir[0] * v.Up[2],
                             v.Dir[0] * v.Up[1] - v.Dir[1] * v.Up[0]};
    if (std::sqrt(cross[0] * cross[0] + cross[1] * cross[1] + cross[2] * cross[2]) < 1e-3)
        v.Up[0] = 1, v.Up[1] = 0, v.Up[2] = 0;
}

// A face's rectangle: its plane on axis Normal (Lo == Hi there), the side
// its face code points to, its extent on the other two axes.
struct TFaceRect {
    int Normal;
    double Sign;
    double Lo[3], Hi[3];
};

// The kinds of face whose planes the band views sit beside.
enum class TFaceKind { Wall, Roof, Underside, KioskRoof };

// A random face of the building model of one kind, in model coordinates.
TFaceRect BuildingFace(TRandom& r, TFaceKind kind)
{
    std::vector<TFaceRect> faces;
    for (const TPart& part : BuildingModel)
        for (const TWall& w : part.Walls) {
            const bool wanted = kind == TFaceKind::Roof        ? w.Face == fcTop
                                : kind == TFaceKind::Underside ? w.Face == fcBottom
                                                               : w.Face != fcTop && w.Face != fcBottom;
            if (!wanted)
                continue;
            TFaceAxes ax;
            EXPECT_TRUE(FaceAxesOf(w.Face, ax));
            const double t[3] = {double(part.X) + w.X, double(part.Y) + w.Y, double(part.Z) + w.Z};
            TFaceRect f{ax.Normal, ax.Sign, {}, {}};
            f.Lo[ax.Normal] = f.Hi[ax.Normal] = t[ax.Normal];
            f.Lo[ax.TileAxis] = t[ax.TileAxis];
            f.Hi[ax.TileAxis] = t[ax.TileAxis] + w.PerRow * double(w.Size);
            f.Lo[ax.RowAxis] = t[ax.RowAxis] - w.Size / 2.0;
            f.Hi[ax.RowAxis] = t[ax.RowAxis] + (w.Rows - 0.5) * w.Size;
            faces.push_back(f);
        }
    return faces[static_cast<size_t>(r.I(static_cast<int>(faces.size())))];
}

// The kiosk's roof slab (x -0.5..7.5, y 5..6, z 0..7 in its own frame) to
// scene coordinates: the frame sits at (-21, -0.5, -51), tilted 10 degrees
// about Z.
void KioskRoofToScene(const double (&p)[3], double (&out)[3])
{
    const double a = 10 * M_PI / 180, c = std::cos(a), s = std::sin(a);
    out[0] = -21 + c * p[0] - s * p[1];
    out[1] = -0.5 + s * p[0] + c * p[1];
    out[2] = -51 + p[2];
}

TFaceRect KioskRoofFace(TRandom& r)
{
    const double lo[3] = {-0.5, 5, 0}, hi[3] = {7.5, 6, 7};
    TFaceRect f{r.I(3), r.I(2) ? 1.0 : -1.0, {lo[0], lo[1], lo[2]}, {hi[0], hi[1], hi[2]}};
    f.Lo[f.Normal] = f.Hi[f.Normal] = f.Sign > 0 ? hi[f.Normal] : lo[f.Normal];
    return f;
}

TView MakeBandView(uint64_t seed, int n)
{
    TRandom r(seed);
    TView v{};
    const auto kind = static_cast<TFaceKind>(n % 4);
    const bool far = (n / 4) % 2 == 1;
    const int b = r.I(kBuildingCount);
    const TFaceRect f = kind == TFaceKind::KioskRoof ? KioskRoofFace(r) : BuildingFace(r, kind);
    // Off the plane by 1e-4 to 0.1, mostly on the side the face turns away from.
    const double off = std::pow(10.0, r.U(-4, -1)) * (r.I(4) == 0 ? f.Sign : -f.Sign);
    // Beyond one of the face's sides within its plane, near or far.
    const int u = (f.Normal + 1) % 3, w = (f.Normal + 2) % 3;
    const int across = r.I(2) ? u : w, along = across == u ? w : u;
    const double dist = far ? r.U(70, 400) : r.U(0.5, 40);
    double eye[3], target[3];
    eye[f.Normal] = f.Lo[f.Normal] + off;
    eye[across] = r.I(2) ? f.Hi[across] + dist : f.Lo[across] - dist;
    eye[along] = r.U(f.Lo[along] - 20, f.Hi[along] + 20);
    // A point on one of the face's four sides.
    target[f.Normal] = f.Lo[f.Normal];
    const int side = r.I(2) ? u : w, other = side == u ? w : u;
    target[side] = r.I(2) ? f.Hi[side] : f.Lo[side];
    target[other] = r.U(f.Lo[other], f.Hi[other]);
    static const char* const kKinds[] = {"a wall", "a roof", "an underside", "the kiosk's roof slab"};
    std::ostringstream kindName;
    kindName.precision(3);
    kindName << off << " off the plane of " << kKinds[n % 4];
    if (kind == TFaceKind::KioskRoof) {
        KioskRoofToScene(eye, v.Eye);
        double t[3];
        KioskRoofToScene(target, t);
        std::copy(t, t + 3, target);
    } else {
        kindName << " of building " << b + 1;
        Place(b, eye, v.Eye);
        double t[3];
        Place(b, target, t);
        std::copy(t, t + 3, target);
    }
    kindName << (far ? ", far" : ", near");
    v.Kind = kindName.str();
    Aim(r, v, target, 3);
    v.Only = kind == TFaceKind::KioskRoof ? kKioskOnly : b;
    v.Groups = {1, 1, 1, 1};
    v.Smooth = n % 8 == 7;
    return v;
}

// How many views of a run left out hidden tiles, and how many of them
// tiles behind another building.
struct TViewsHiding {
    int Hidden = 0, Occluded = 0;
};

// Whole frames of width x height from `cases` views made by make(seed,
// number), seeds from firstSeed on.
TViewsHiding CheckWholeFrames(int cases, uint64_t firstSeed, const std::function<TView(uint64_t, int)>& make,
                              int width = kW, int height = kH)
{
    EnterLitStartState();
    int failures = 0;
    TViewsHiding hiding;
    for (int n = 0; n < cases && failures < 10; ++n) {
        const uint64_t seed = firstSeed + static_cast<uint64_t>(n);
        const TView v = make(seed, n);
        SceneToggles = v.Groups;
        const TCamera cam = CameraOf(v);
        TLeftOut out;
        const TPicture literal = RenderPicture(width, height, cam, false);
        const TPicture skipping = RenderPicture(width, height, cam, true, 0, &out);
        hiding.Hidden += out.Hidden > 0;
        hiding.Occluded += out.Occluded > 0;
        const TPictureDifference d = ComparePictures(skipping, literal);
        if (d.Pixels == 0)
            continue;
        ++failures;
        const bool stable = ComparePictures(RenderPicture(width, height, cam, false, 777), literal).Pixels == 0;
        ADD_FAILURE() << Name(v, seed) << " at " << width << "x" << height << ": " << out.Hidden
                      << " tiles left out unseen, " << out.Occluded << " of them covered; "
                      << Describe(skipping, literal, d)
                      << (stable ? "" : " (the literal frame itself differs between renderings here)");
    }
    SceneToggles = {1, 1, 1, 1};
    return hiding;
}

TEST_F(FrameIdentityTest, ProgramFrameIsTheLiteralFrameBitForBitFromRandomViews)
{
    EXPECT_GT(CheckWholeFrames(kCases, kFirstSeed, MakeView).Hidden, kCases / 3)
        << "the random views must exercise the hiding";
}

// An eye anywhere up to 150 high and far outside the street, looking at a
// random building or (one view in four) at the kiosk.
TView MakeWideView(uint64_t seed)
{
    TRandom r(seed);
    TView v{};
    v.Eye[0] = r.U(-400, 400), v.Eye[1] = r.U(0.5, 150), v.Eye[2] = r.U(-450, 400);
    double target[3];
    if (r.I(4) == 0) {
        v.Kind = "aimed at the kiosk";
        target[0] = r.U(-21, -13), target[1] = r.U(0.5, 6.5), target[2] = r.U(-51, -43);
    } else {
        const int b = r.I(kBuildingCount);
        v.Kind = "aimed at building " + std::to_string(b + 1);
        const double model[3] = {r.U(-1, 41), r.U(0, 56), r.U(-15, 1)};
        Place(b, model, target);
    }
    Aim(r, v, target, 5);
    v.Groups = {1, 1, 1, 1};
    return v;
}

TEST_F(FrameIdentityTest, ProgramFrameIsTheLiteralFrameBitForBitFromHighAndFarEyes)
{
    constexpr int kWideCases = 150;
    // Far off, the snapping rule keeps most faces: a third of the views hide some.
    EXPECT_GT(CheckWholeFrames(kWideCases, 20261219000, [](uint64_t seed, int) { return MakeWideView(seed); }).Hidden,
              kWideCases / 5)
        << "the views must exercise the hiding";
}

// Scene coordinates to building b's model coordinates (Place undone).
void Unplace(int b, const double (&p)[3], double (&out)[3])
{
    const TBuildingPlacement& pl = BuildingPlacements[b];
    const double a = pl.RotY * M_PI / 180, c = std::cos(a), s = std::sin(a);
    const double x = p[0] - pl.X, z = p[2] - pl.Z;
    out[0] = c * x - s * z;
    out[1] = p[1] - pl.Y;
    out[2] = s * x + c * z;
}

// One building between the eye and another: the eye on the line from a
// point of the one behind through a point of the one in front, 2 to 200
// units beyond it (raised to the street's eye heights when it would be under
// the ground); one view in three with the eye moved a ten-thousandth to a
// tenth of a unit off the plane of a face of the building in front, which
// is then seen edge-on. Looking at either point.
TView MakeOcclusionView(uint64_t seed, int n)
{
    TRandom r(seed);
    TView v{};
    const int behind = r.I(kBuildingCount);
    int front = r.I(kBuildingCount - 1);
    front += front >= behind;
    double model[3], pa[3], pb[3];
    InsideSomePart(r, model);
    Place(behind, model, pa);
    InsideSomePart(r, model);
    Place(front, model, pb);
    double dir[3], len = 0;
    for (int i = 0; i < 3; ++i) {
        dir[i] = pb[i] - pa[i];
        len += dir[i] * dir[i];
    }
    len = std::sqrt(len);
    const double dist = r.U(2, 200);
    for (int i = 0; i < 3; ++i)
        v.Eye[i] = pb[i] + dir[i] / len * dist;
    v.Eye[1] = std::max(v.Eye[1], r.U(0.5, 4));
    v.Kind = "building " + std::to_string(behind + 1) + " behind building " + std::to_string(front + 1);
    if (n % 3 == 2) {
        const TFaceRect f = BuildingFace(r, static_cast<TFaceKind>(r.I(3)));
        double eye[3];
        Unplace(front, v.Eye, eye);
        eye[f.Normal] = f.Lo[f.Normal] + std::pow(10.0, r.U(-4, -1)) * (r.I(2) ? 1 : -1);
        Place(front, eye, v.Eye);
        v.Kind += ", the eye beside the plane of one of its faces";
    }
    Aim(r, v, r.I(2) ? pa : pb, 5);
    v.Groups = {1, 1, 1, 1};
    return v;
}

TEST_F(FrameIdentityTest, ProgramFrameIsTheLiteralFrameBitForBitWithABuildingBetweenTheEyeAndAnother)
{
    constexpr int kOcclusionCases = 300;
    const TViewsHiding hiding = CheckWholeFrames(kOcclusionCases, 20261217500, MakeOcclusionView);
    EXPECT_GT(hiding.Occluded, kOcclusionCases / 4) << "the views must leave out tiles behind something nearer";
}

// The view's one model under the frame's matrices and lights.
TPicture RenderModel(const TView& v, int width, int height, bool skipping, TLeftOut* leftOut)
{
    const TLeftOut out = WithSkipping(skipping, [&] {
        EXPECT_TRUE(SetupFrameMatrices(width, height, CameraOf(v)));
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        UploadLights();
        if (v.Only == kKioskOnly)
            DrawKiosk();
        else
            DrawBuilding(BuildingPlacements[v.Only]);
    });
    *leftOut = out;
    glFinish();
    return ReadPicture(width, height);
}

// `cases` band views from firstSeed on, at width x height.
void CheckBand(int width, int height, int cases, uint64_t firstSeed)
{
    EnterLitStartState();
    int failures = 0, viewsHiding = 0, smoothHiding = 0;
    for (int n = 0; n < cases && failures < 10; ++n) {
        const uint64_t seed = firstSeed + static_cast<uint64_t>(n);
        const TView v = MakeBandView(seed, n);
        SetPolygonAndLineSmoothing(v.Smooth);
        TLeftOut out, none;
        const TPicture literal = RenderModel(v, width, height, false, &none);
        const TPicture skipping = RenderModel(v, width, height, true, &out);
        viewsHiding += out.Hidden > 0;
        smoothHiding += v.Smooth && out.Hidden > 0;
        const TPictureDifference d = ComparePictures(skipping, literal);
        if (d.Pixels == 0)
            continue;
        ++failures;
        ADD_FAILURE() << Name(v, seed) << " at " << width << "x" << height << ": " << out.Hidden
                      << " hidden tiles left out; " << Describe(skipping, literal, d);
    }
    SetPolygonAndLineSmoothing(false);
    // Beside a plane the snapping rule keeps much of a solid: about one view
    // in eight leaves something out.
    EXPECT_GT(viewsHiding, cases / 10) << "the band views must exercise the hiding";
    EXPECT_EQ(smoothHiding, 0) << "with smoothing on, no face may be left out as hidden";
}

// A view of the band is made from its seed and its number (which picks the
// kind of face, near or far, and smoothing).
TEST_F(FrameIdentityTest, ProgramFrameIsTheLiteralFrameBitForBitFromEyesBesideAFacePlane)
{
    CheckBand(kW, kH, 4000, 20261217000);
}

// Full size, where a pixel is smallest.
constexpr int kFullW = 1920, kFullH = 1080;
using FullSizeFrameIdentityTest = HeadlessGLTest<kFullW, kFullH>;

struct TFixedView {
    const char* Name;
    int Width, Height;
    TCamera Camera;  // eye, centre, up as given to the frame
};

// Views once found to differ: an eye a few thousandths of a unit off the
// plane of the roofs (scene y 56.5) or the undersides (y 8.5), 70 to 290
// units away, looking at a building's edge.
const TFixedView kFixedViews[] = {
    {"below the roofs' plane, at the top edge of a building's back wall",
     960,
     540,
     {-86.071092292085481, 56.496049341203133, 95.220650196454613, -32.179443309661217, 56.5, -40, -0.75346665928300027,
      0.51114917241535629, 0.41353901495265433}},
    {"above the undersides' plane, at the bottom edge of a back wall",
     1920,
     1080,
     {88.608835059229051, 8.5035820790986705, 190.26688948906582, 125.79103270945716, 8.5, -46.542901515991559,
      0.76150868632882518, -0.029104703837607555, 0.64750091649376995}},
};

TEST_F(FullSizeFrameIdentityTest, ProgramFrameIsTheLiteralFrameBitForBitFromViewsOnceFoundToDiffer)
{
    EnterLitStartState();
    for (const TFixedView& v : kFixedViews) {
        SCOPED_TRACE(v.Name);
        const TPicture literal = RenderPicture(v.Width, v.Height, v.Camera, false);
        const TPicture skipping = RenderPicture(v.Width, v.Height, v.Camera, true);
        const TPictureDifference d = ComparePictures(skipping, literal);
        EXPECT_EQ(d.Pixels, 0) << Describe(skipping, literal, d);
    }
}

// The long sweep, too slow for every run of the suite: run it before a change
// to what is left out goes in, with
//   gl_tests --gtest_also_run_disabled_tests --gtest_filter='*LongSweep*'
TEST_F(FullSizeFrameIdentityTest, DISABLED_LongSweepOfEyesBesideAFacePlane)
{
    CheckBand(kFullW, kFullH, 20000, 20261218000);
}

// The same by hand, longer and at a middle size, with the long sweep above.
TEST_F(FullSizeFrameIdentityTest, DISABLED_LongSweepOfViewsWithABuildingBetweenTheEyeAndAnother)
{
    constexpr int kOcclusionCases = 4000;
    const TViewsHiding hiding = CheckWholeFrames(kOcclusionCases, 20261218500, MakeOcclusionView, 960, 540);
    EXPECT_GT(hiding.Occluded, kOcclusionCases / 4);
}

TEST_F(FullSizeFrameIdentityTest, ProgramFrameIsTheLiteralFrameBitForBitAlongTheCameraPath)
{
    EnterLitStartState();
    int64_t occluded = 0;
    for (const TPathView& v : CameraPath()) {
        SCOPED_TRACE(v.Name);
        const TPicture literal = RenderPicture(kFullW, kFullH, v.Camera, false);
        TLeftOut out;
        const TPicture skipping = RenderPicture(kFullW, kFullH, v.Camera, true, 0, &out);
        occluded += out.Occluded;
        const TPictureDifference d = ComparePictures(skipping, literal);
        EXPECT_EQ(d.Pixels, 0) << out.Hidden << " tiles left out unseen, " << out.Occluded << " of them covered; "
                               << Describe(skipping, literal, d);
    }
    EXPECT_GT(occluded, 0) << "the path's views must leave out tiles behind something nearer";
}

TEST_F(FullSizeFrameIdentityTest, ProgramFrameIsTheLiteralFrameBitForBitWithABuildingBetweenTheEyeAndAnother)
{
    constexpr int kOcclusionCases = 24;
    const TViewsHiding hiding = CheckWholeFrames(kOcclusionCases, 20261217900, MakeOcclusionView, kFullW, kFullH);
    EXPECT_GT(hiding.Occluded, kOcclusionCases / 4) << "the views must leave out tiles behind something nearer";
}

}  // namespace
