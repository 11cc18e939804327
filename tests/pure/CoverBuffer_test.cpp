// SPDX-License-Identifier: MIT
// The occlusion buffer against brute force: random occluding quads (some of
// them triangles) and candidates in a small window, and a candidate the buffer calls hidden must
// be hidden at every sample position of its footprint by an occluder that
// covers that sample (farther than the erosion inside its eroded sides) at
// a depth below the candidate's nearest minus the gap. The windows' sizes
// are not multiples of a cell, so the cells at the top and the right are
// partial. A failure names its seed and case.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <random>
#include <thread>
#include <vector>

#include "scene/CoverBuffer.h"

namespace {

struct TOccluder {
    TWinPoint P[4];
    bool Erode[4];
};

// A random convex quad: a parallelogram, or a trapezoid from a perspective.
// A thin one is under a pixel across and long.
void RandomQuad(std::mt19937_64& g, int w, int h, double size, TWinPoint (&p)[4], bool thin = false)
{
    std::uniform_real_distribution<double> u(0, 1);
    const double cx = u(g) * w, cy = u(g) * h;
    const double a = u(g) * 2 * M_PI, s1 = size * (0.05 + u(g)), s2 = thin ? 0.1 + 0.3 * u(g) : size * (0.05 + u(g));
    const double shear = u(g) - 0.5, taper = 0.3 + 0.7 * u(g);
    const double ux = std::cos(a), uy = std::sin(a), vx = -uy + shear * ux, vy = ux + shear * uy;
    const double z0 = 0.2 + 0.7 * u(g), zx = (u(g) - 0.5) * 1e-3, zy = (u(g) - 0.5) * 1e-3;
    const double corner[4][2] = {{-s1, -s2}, {s1 * taper, -s2}, {s1 * taper, s2}, {-s1, s2}};
    for (int k = 0; k < 4; ++k) {
        p[k].X = cx + corner[k][0] * ux + corner[k][1] * vx;
        p[k].Y = cy + corner[k][0] * uy + corner[k][1] * vy;
        p[k].Z = z0 + zx * (p[k].X - cx) + zy * (p[k].Y - cy);
    }
}

// Signed distance of (x, y) inside side k of quad p (positive inside).
double Inside(const TWinPoint (&p)[4], int k, double x, double y)
{
    double area2 = 0;
    for (int i = 0; i < 4; ++i)
        area2 += p[i].X * p[(i + 1) % 4].Y - p[(i + 1) % 4].X * p[i].Y;
    const TWinPoint& a = p[k];
    const TWinPoint& b = p[(k + 1) % 4];
    const double dx = b.X - a.X, dy = b.Y - a.Y;
    const double cross = dx * (y - a.Y) - dy * (x - a.X);
    return (area2 > 0 ? cross : -cross) / std::sqrt(dx * dx + dy * dy);
}

// How far (x, y) lies from quad p: 0 inside it, else from its nearest side.
double Distance(const TWinPoint (&p)[4], double x, double y)
{
    bool inside = true;
    double nearest = INFINITY;
    for (int k = 0; k < 4; ++k) {
        const TWinPoint &a = p[k], &b = p[(k + 1) % 4];
        const double dx = b.X - a.X, dy = b.Y - a.Y, len2 = dx * dx + dy * dy;
        if (len2 == 0)
            continue;
        inside = inside && Inside(p, k, x, y) >= 0;
        const double t = std::clamp(((x - a.X) * dx + (y - a.Y) * dy) / len2, 0.0, 1.0);
        nearest = std::min(nearest, std::hypot(x - a.X - t * dx, y - a.Y - t * dy));
    }
    return inside ? 0 : nearest;
}

double PlaneDepth(const TWinPoint (&p)[4], double x, double y)
{
    double zx, zy, z0, off;
    EXPECT_TRUE(DepthPlane(p, zx, zy, z0, off));
    return zx * x + zy * y + z0;
}

TEST(CoverBuffer, ACandidateCalledHiddenIsHiddenAtEverySampleByBruteForce)
{
    constexpr double kErosion = 0.25, kWiden = 0.08, kGrow = 0.11, kGap = 1e-5;
    int hidden = 0;
    for (uint64_t seed = 1; seed <= 60; ++seed) {
        std::mt19937_64 g(seed);
        const int w = 61 + static_cast<int>(g() % 70), h = 45 + static_cast<int>(g() % 50);
        TCoverBuffer buffer;
        buffer.Reset(w, h);
        std::vector<TOccluder> occluders(2 + g() % 12);
        for (TOccluder& o : occluders) {
            RandomQuad(g, w, h, 30, o.P);
            if (g() % 4 == 0)
                o.P[3] = o.P[2];  // a triangle
            for (bool& e : o.Erode)
                e = g() % 3 != 0;
            buffer.AddOccluder(o.P, o.Erode);
        }
        buffer.Build(kErosion, kWiden);
        for (int c = 0; c < 300; ++c) {
            TWinPoint q[4];
            // Small candidates, tall ones (walked a row of cells at a
            // time) and long slivers under a pixel across.
            RandomQuad(g, w, h, c % 3 == 2 ? 6 : 30, q, c % 3 == 1);
            const double nearest = std::min({q[0].Z, q[1].Z, q[2].Z, q[3].Z});
            if (!buffer.HiddenQuad(q, kGrow, nearest, kGap))
                continue;
            ++hidden;
            // Every sample within kGrow of the candidate: some occluder
            // covers it, nearer than the candidate by more than the gap.
            for (int py = 0; py < h; ++py)
                for (int px = 0; px < w; ++px) {
                    const double x = px + 0.5, y = py + 0.5;
                    if (Distance(q, x, y) > kGrow)
                        continue;
                    bool covered = false;
                    for (const TOccluder& o : occluders) {
                        bool in = true;
                        for (int k = 0; k < 4; ++k) {
                            const TWinPoint &a = o.P[k], &b = o.P[(k + 1) % 4];
                            if (a.X != b.X || a.Y != b.Y)  // a triangle's repeated corner bounds nothing
                                in = in && Inside(o.P, k, x, y) >= (o.Erode[k] ? kErosion : 0);
                        }
                        covered = covered || (in && PlaneDepth(o.P, x, y) < nearest - kGap);
                    }
                    ASSERT_TRUE(covered) << "seed " << seed << " candidate " << c << ": sample (" << px << ", " << py
                                         << ") of a " << w << "x" << h << " window is not covered";
                }
        }
    }
    EXPECT_GT(hidden, 500) << "the cases must hide candidates";
}

TEST(CoverBuffer, ATriangleGivenWithACornerTwiceCoversWhatLiesBehindIt)
{
    int tried = 0;
    for (uint64_t seed = 1; seed <= 200 && tried < 40; ++seed) {
        std::mt19937_64 g(seed);
        TWinPoint q[4];
        RandomQuad(g, 160, 120, 60, q);
        // The triangle of the quad's first three corners, the repeated one
        // in each place it can take.
        const int first = static_cast<int>(g() % 4);
        TWinPoint tri[4];
        for (int k = 0; k < 4; ++k)
            tri[(first + k) % 4] = q[std::min(k, 2)];
        const double cx = (q[0].X + q[1].X + q[2].X) / 3, cy = (q[0].Y + q[1].Y + q[2].Y) / 3;
        bool roomy = true;  // the centroid well inside every side
        for (int k = 0; k < 3; ++k) {
            const TWinPoint side[4] = {q[k], q[(k + 1) % 3], q[(k + 2) % 3], q[(k + 2) % 3]};
            roomy = roomy && Inside(side, 0, cx, cy) > 3;
        }
        if (!roomy || cx < 3 || cy < 3 || cx > 157 || cy > 117)
            continue;
        ++tried;
        TCoverBuffer buffer;
        buffer.Reset(160, 120);
        buffer.AddOccluder(tri, {true, true, true, true});
        buffer.Build(0.25, 0.08);
        const double far = std::max({q[0].Z, q[1].Z, q[2].Z}) + 0.01;
        const TWinPoint behind[4] = {
            {cx - 1, cy - 1, far}, {cx + 1, cy - 1, far}, {cx + 1, cy + 1, far}, {cx - 1, cy + 1, far}};
        EXPECT_TRUE(buffer.HiddenQuad(behind, 0.11, far, 1e-5)) << "seed " << seed << ": the triangle covers nothing";
    }
    EXPECT_GE(tried, 40);
}

TEST(CoverBuffer, EdgeCasesOfTheFootprint)
{
    TCoverBuffer buffer;
    buffer.Reset(20, 12);  // the top row of cells is half a cell
    const TWinPoint whole[4] = {{-5, -5, 0.5}, {25, -5, 0.5}, {25, 17, 0.5}, {-5, 17, 0.5}};
    buffer.AddOccluder(whole, {true, true, true, true});
    buffer.Build(0.25, 0.08);
    auto quad = [](double x0, double y0, double x1, double y1, double z) {
        std::array<TWinPoint, 4> q{{{x0, y0, z}, {x1, y0, z}, {x1, y1, z}, {x0, y1, z}}};
        return q;
    };
    struct TCase {
        const char* What;
        double X0, Y0, X1, Y1, Z;
        bool Hidden;
    } cases[] = {
        {"behind, inside", 2, 2, 6, 6, 0.6, true},
        {"in front", 2, 2, 6, 6, 0.4, false},
        {"at the same depth", 2, 2, 6, 6, 0.5, false},
        {"behind, in the partial top row of cells", 15, 9, 19.9, 11.9, 0.6, true},
        {"behind, reaching out of the window", 15, 9, 40, 30, 0.6, true},
    };
    for (const TCase& c : cases) {
        const auto q = quad(c.X0, c.Y0, c.X1, c.Y1, c.Z);
        const TWinPoint p[4] = {q[0], q[1], q[2], q[3]};
        EXPECT_EQ(buffer.HiddenQuad(p, 0.1, c.Z, 1e-5), c.Hidden) << c.What;
    }
    // No sample: between two pixel centres, and outside the window.
    EXPECT_TRUE(buffer.NoSample(3.6, 2.0, 4.4, 5.0));
    EXPECT_FALSE(buffer.NoSample(3.4, 2.0, 4.4, 5.0));
    EXPECT_TRUE(buffer.NoSample(20.6, 2.0, 30, 5.0));
    EXPECT_TRUE(buffer.NoSample(2, -3, 5, 0.4));
    // A pixel centre on the box's edge is in it; a hair beyond is not.
    struct TRange {
        double Lo, Hi;
        bool None;
    } ranges[] = {
        {3.5, 3.5, false},
        {std::nextafter(3.5, 4.0), 4.49, true},
        {-7, 0.5, false},
        {-7, std::nextafter(0.5, 0.0), true},
        {19.5, 1e30, false},
        {std::nextafter(19.5, 20.0), 1e30, true},
        {-INFINITY, INFINITY, false},
        {5, 4, true},
        {NAN, 4, true},
        {2, NAN, true},
    };
    for (const TRange& r : ranges)
        EXPECT_EQ(buffer.NoSample(r.Lo, 2.0, r.Hi, 5.0), r.None) << "x from " << r.Lo << " to " << r.Hi;
}

TEST(CoverBuffer, ASeamBetweenErodedSidesStaysOpenAndAnUnerodedOneCloses)
{
    // Two quads meeting at x = 10.3, a fifth of a pixel from a column of
    // sample centres.
    for (bool erodeSeam : {true, false}) {
        TCoverBuffer buffer;
        buffer.Reset(21, 16);
        const TWinPoint left[4] = {{-2, -2, 0.5}, {10.3, -2, 0.5}, {10.3, 18, 0.5}, {-2, 18, 0.5}};
        const TWinPoint right[4] = {{10.3, -2, 0.5}, {23, -2, 0.5}, {23, 18, 0.5}, {10.3, 18, 0.5}};
        buffer.AddOccluder(left, {true, erodeSeam, true, true});
        buffer.AddOccluder(right, {true, true, true, erodeSeam});
        buffer.Build(0.25, 0.08);
        const TWinPoint across[4] = {{8, 4, 0.7}, {13, 4, 0.7}, {13, 9, 0.7}, {8, 9, 0.7}};
        EXPECT_EQ(buffer.HiddenQuad(across, 0.1, 0.7, 1e-5), !erodeSeam)
            << (erodeSeam ? "a crack may open along eroded sides" : "sides that share their corners leave none");
    }
}

TEST(CoverBuffer, ACellKeepsTheNearerOfTwoCoversThatReachItInTurn)
{
    // The occluders are marked by their nearest corner first. The first here
    // runs far to the left and slants away, so that in the cell at x 0 to 8
    // it lies at about 0.9, beyond the second (0.5) that covers the cell's
    // right half; a candidate at 0.7 there is hidden only by the second.
    TCoverBuffer buffer;
    buffer.Reset(16, 8);
    auto slanted = [](double x) { return 0.9 + (x - 4.3) * 0.012; };
    const TWinPoint first[4] = {
        {-60, -2, slanted(-60)}, {4.3, -2, slanted(4.3)}, {4.3, 10, slanted(4.3)}, {-60, 10, slanted(-60)}};
    const TWinPoint second[4] = {{4.3, -2, 0.5}, {20, -2, 0.5}, {20, 10, 0.5}, {4.3, 10, 0.5}};
    buffer.AddOccluder(first, {true, false, true, true});
    buffer.AddOccluder(second, {true, true, true, false});
    buffer.Build(0.25, 0.08);
    const TWinPoint between[4] = {{5, 1, 0.7}, {7.5, 1, 0.7}, {7.5, 6, 0.7}, {5, 6, 0.7}};
    EXPECT_TRUE(buffer.HiddenQuad(between, 0.1, 0.7, 1e-5)) << "the nearer cover of the cell's right half was lost";
    const TWinPoint behindBoth[4] = {{1, 1, 0.95}, {7.5, 1, 0.95}, {7.5, 6, 0.95}, {1, 6, 0.95}};
    EXPECT_TRUE(buffer.HiddenQuad(behindBoth, 0.1, 0.95, 1e-5));
    const TWinPoint beforeTheFirst[4] = {{1, 1, 0.7}, {3.5, 1, 0.7}, {3.5, 6, 0.7}, {1, 6, 0.7}};
    EXPECT_FALSE(buffer.HiddenQuad(beforeTheFirst, 0.1, 0.7, 1e-5));
}

TEST(CoverBuffer, MarkedInStripsByTwoThreadsAtOnceItAnswersAsBuiltInOneGo)
{
    // Windows several strips high, so that occluders and candidates cross
    // the strips' edges; the strips are taken by two threads as they come.
    constexpr double kErosion = 0.25, kWiden = 0.08, kGrow = 0.11, kGap = 1e-5;
    int hidden = 0, compared = 0;
    for (uint64_t seed = 1; seed <= 12; ++seed) {
        std::mt19937_64 g(seed);
        const int w = 150 + static_cast<int>(g() % 200), h = 130 + static_cast<int>(g() % 250);
        TCoverBuffer whole, strips;
        whole.Reset(w, h);
        strips.Reset(w, h);
        ASSERT_GE(strips.Strips(), 3) << "seed " << seed;
        for (int o = 0; o < 40; ++o) {
            TOccluder occluder;
            RandomQuad(g, w, h, 90, occluder.P);
            for (bool& e : occluder.Erode)
                e = g() % 3 != 0;
            whole.AddOccluder(occluder.P, occluder.Erode);
            strips.AddOccluder(occluder.P, occluder.Erode);
        }
        whole.Build(kErosion, kWiden);
        strips.SortQueue();
        std::atomic<int> next{0};
        auto take = [&] {
            for (int k = next++; k < strips.Strips(); k = next++)
                strips.MarkStrip(k, kErosion, kWiden);
        };
        std::thread other(take);
        take();
        other.join();
        strips.EndBuild();
        ASSERT_EQ(whole.Empty(), strips.Empty()) << "seed " << seed;
        for (int c = 0; c < 1500; ++c) {
            TWinPoint q[4];
            RandomQuad(g, w, h, c % 2 ? 8 : 60, q);
            const double nearest = std::min({q[0].Z, q[1].Z, q[2].Z, q[3].Z});
            const bool inWhole = whole.HiddenQuad(q, kGrow, nearest, kGap);
            ASSERT_EQ(inWhole, strips.HiddenQuad(q, kGrow, nearest, kGap)) << "seed " << seed << " candidate " << c;
            ASSERT_EQ(whole.MayHide(q, nearest), strips.MayHide(q, nearest)) << "seed " << seed << " candidate " << c;
            hidden += inWhole ? 1 : 0;
            ++compared;
        }
    }
    EXPECT_GT(hidden, compared / 20) << "the cases must hide candidates";
}

}  // namespace
