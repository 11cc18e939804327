// SPDX-License-Identifier: MIT
// The pointer rule of navigation/Recentre.h against a model of the X world
// (tests/pure/PointerWorld.h), driven through thousands of seeded random
// interleavings of the hand, the server, the program's reading of events,
// its re-centring, the popup menu, a message box and another application,
// on monitor layouts with non-zero origins: after each run the camera equals
// the look model applied to the travel made while the window held the
// pointer, the pointer stands at the centre of the primary monitor, and no
// warp is left waiting.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "navigation/Look.h"
#include "navigation/Navigation.h"
#include "navigation/Recentre.h"
#include "tests/pure/PointerWorld.h"

namespace {

// The program's own re-centring and look code, as the window layer calls it.
class Program : public TProgramSide {
public:
    explicit Program(TPointerWorld& world) : world_(world) {}

    void Pointer(TPointerEventKind kind, uint32_t seq, TPoint root, bool overForm) override
    {
        if (const std::optional<TPoint> client = NotePointerEvent({kind, seq, root, overForm}))
            MouseLook(client->X, client->Y);
    }
    void Focus(bool in) override { NoteFocus(in); }
    void MenuClosed() override {}
    void BoxClosed() override {}
    void Tick(bool mayHold) override
    {
        if (!mayHold)
            return;
        const bool started = RecentreState.Started;
        HoldPointer(
            world_.Centre(), world_.Primary(), [this] { return world_.QueryForm(); },
            [this](TPoint target) { return world_.Request(TRequest::Warp, target); });
        if (!started && RecentreState.Started)
            world_.startSeq = RecentreState.StartSeq;
    }
    // What the window layer checks before re-centring: its own focus, and no
    // menu or message box of its own open.
    bool MayHold() const { return RecentreState.Focused && !world_.menuOpen && !world_.boxOpen; }

private:
    TPointerWorld& world_;
};

// Monitor layouts: the primary (first) anywhere among the others.
std::vector<TRect> RandomLayout(std::mt19937& rng)
{
    std::uniform_int_distribution<int> kind(0, 4);
    const TRect full{0, 0, 1920, 1080};
    switch (kind(rng)) {
    case 0: return {full};
    case 1: return {{1920, 0, 1920, 1080}, {0, 400, 1920, 1080}};        // primary right, other lowered
    case 2: return {{0, 0, 1280, 1024}, {1280, 0, 1920, 1080}};          // primary left, different sizes
    case 3: return {{0, 1080, 1920, 1080}, {0, 0, 1920, 1080}};          // primary below
    default: return {{2560, 300, 1366, 768}, {0, 0, 2560, 1440}};        // odd size, both origins non-zero
    }
}

struct RunResult {
    bool ok;
    std::string why;
};

// One seeded run; returns what went wrong, if anything.
RunResult RunOnce(uint32_t seed, int steps)
{
    std::mt19937 rng(seed);
    const double scales[] = {1.0, 1.25, 1.5, 2.0};
    const double scale = scales[std::uniform_int_distribution<int>(0, 3)(rng)];
    // Sequence numbers start anywhere, wrap included.
    const uint32_t firstSeq = std::uniform_int_distribution<uint32_t>(0, 3)(rng) == 0
                                  ? 0xFFFFFF00u
                                  : std::uniform_int_distribution<uint32_t>(100, 100000)(rng);
    TPointerWorld world(RandomLayout(rng), scale, firstSeq);
    Program program(world);

    ResetNavigationRecords();
    InitNavigation([](int, int) {});
    // Straight along -Z and level: the look model is linear while the
    // counted travel stays within the look circle and the vertical band.
    Camera.CenterX = Camera.EyeX;
    Camera.CenterY = Camera.EyeY;
    const TCamera start = Camera;
    world.Request(TRequest::PlaceForm);

    std::uniform_int_distribution<int> action(0, 99), small(1, 15), big(60, 300), coin(0, 1);
    auto towardsZero = [&](long travel, int size, long bound) {
        if (travel > bound)
            return -size;
        if (travel < -bound)
            return size;
        return coin(rng) ? size : -size;
    };
    for (int i = 0; i < steps; ++i) {
        const int a = action(rng);
        if (a < 30) {
            world.HandMove(towardsZero(world.truthX, small(rng), 250), towardsZero(world.truthY, small(rng), 400));
        } else if (a < 34) {
            world.HandMove(towardsZero(world.truthX, big(rng), 250), towardsZero(world.truthY, big(rng), 400) / 3);
        } else if (a < 50) {
            world.ProcessRequest();
        } else if (a < 65) {
            world.Deliver(program);
        } else if (a < 70) {
            while (world.Deliver(program)) {
            }
        } else if (a < 80) {
            program.Tick(program.MayHold());
        } else if (a < 83) {
            world.RightClick();
        } else if (a < 85) {
            world.Escape();
        } else if (a < 87) {
            world.ClickMenuItem();
        } else if (a < 89) {
            world.KeyFive();
        } else if (a < 91) {
            world.ClickBoxOk();
        } else if (a < 93) {
            world.OtherTakesFocus();
        } else if (a < 96) {
            world.FormTakesFocus();
        } else {
            world.Request(TRequest::Other);  // the toolkit's own requests
        }
    }
    // The user closes what is open and comes back; the program catches up.
    for (int round = 0; round < 20; ++round) {
        world.Escape();
        world.ClickBoxOk();
        world.FormTakesFocus();
        while (world.ProcessRequest() || world.Deliver(program)) {
        }
        program.Tick(program.MayHold());
        while (world.ProcessRequest() || world.Deliver(program)) {
        }
    }
    // Then two re-centring periods (100 ms) bring the pointer to the centre.
    for (int tick = 0; tick < 2 && world.pointer != world.Centre(); ++tick) {
        program.Tick(program.MayHold());
        while (world.ProcessRequest() || world.Deliver(program)) {
        }
    }

    std::ostringstream why;
    const double wantX = start.CenterX + world.truthX / 200.0;
    const double wantY = start.CenterY - world.truthY / 200.0;
    if (std::abs(Camera.CenterX - wantX) > 1e-9 || std::abs(Camera.CenterY - wantY) > 1e-9)
        why << "the view turned by (" << (Camera.CenterX - start.CenterX) * 200 << ", "
            << -(Camera.CenterY - start.CenterY) * 200 << ") px, the held travel was (" << world.truthX << ", "
            << world.truthY << ")\n";
    if (world.pointer != world.Centre())
        why << "the pointer stands at (" << world.pointer.X << "," << world.pointer.Y << "), not at the centre ("
            << world.Centre().X << "," << world.Centre().Y << ")\n";
    if (!world.started)
        why << "the window never took the pointer\n";
    if (RecentreState.PendingCount != 0)
        why << RecentreState.PendingCount << " warp(s) left waiting\n";
    if (why.str().empty())
        return {true, {}};
    return {false, "seed " + std::to_string(seed) + ", scale " + std::to_string(scale) + ":\n" + why.str() +
                       "events:\n" + world.LogText()};
}

TEST(PointerWorld, HeldTravelReachesTheViewExactlyInEveryInterleaving)
{
    int failures = 0;
    for (uint32_t seed = 1; seed <= 3000 && failures < 3; ++seed) {
        const RunResult r = RunOnce(seed, 300);
        if (!r.ok) {
            ++failures;
            ADD_FAILURE() << r.why;
        }
    }
}

}  // namespace
