// SPDX-License-Identifier: MIT
// The mouse-look rule (navigation/Hold.h), X11 side (navigation/Recentre.h), against a model of the X world
// (tests/pure/PointerWorld.h), driven through thousands of seeded random
// interleavings of the hand, the server, the program's reading of events,
// its re-centring, the popup menu, a message box and another application,
// on monitor layouts with non-zero origins, with the window covering its
// monitor or smaller than it, and with one to three source devices, stepping
// or following the hand by position, reporting steps under a source of
// their own as XWayland does, with moves that X.Org's input thread fixed
// before a warp and sent after it, and with compositors that honour every
// warp, ignore them, honour them late or land them a pixel off: after each
// run the camera equals the look model applied to the hand's travel made
// while the window held the pointer, and where warps are honoured the
// pointer stands at the centre of the window once a stepping device has
// brought it over the window.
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

    void Raw(const TRawMotion& raw) override
    {
        NoteOwnWindow(world_.menuOpen || world_.boxOpen);
        Look(NoteRawMotion(raw));
    }
    void Pointer(const TPointerEvent& e) override
    {
        NoteOwnWindow(world_.menuOpen || world_.boxOpen);
        Look(NotePointerEvent(e));
    }
    void Look(const TTravelOut& client)
    {
        if (client) {
            // What the look rule receives: the distance from its reference.
            const long dx = client->X - static_cast<long>(LookState.LastMouseX);
            const long dy = client->Y - static_cast<long>(LookState.LastMouseY);
            receivedX += dx;
            receivedY += dy;
            world_.Log("  the look rule receives (" + std::to_string(dx) + "," + std::to_string(dy) + ")");
            MouseLook(client->X, client->Y);
            widestX = std::max(widestX, std::abs(receivedX));
            widestY = std::max(widestY, std::abs(receivedY));
        }
    }
    long receivedX = 0, receivedY = 0;
    long widestX = 0, widestY = 0;  // the farthest the view went
    void Focus(bool in) override { NoteFocus(in); }
    void MenuClosed() override {}
    void BoxClosed() override {}
    void Tick(bool mayHold) override
    {
        NoteOwnWindow(world_.menuOpen || world_.boxOpen);
        Look(SettleRawMotion());
        if (!mayHold)
            return;
        const bool started = RecentreState.Started;
        HoldPointer(mayHold, world_.QueryForm(),
                    [this](TPoint target) { return world_.Request(TRequest::Warp, target); });
        if (!started && RecentreState.Started)
            world_.startSeq = RecentreState.StartSeq;
    }
    // What the window layer adds: no menu or message box of its own open.
    bool MayHold() const { return !world_.menuOpen && !world_.boxOpen; }

private:
    TPointerWorld& world_;
};

// Monitor layouts: the primary (first) anywhere among the others.
std::vector<TRect> RandomLayout(std::mt19937& rng)
{
    std::uniform_int_distribution<int> kind(0, 4);
    const TRect full{0, 0, 1920, 1080};
    switch (kind(rng)) {
    case 0:
        return {full};
    case 1:
        return {{1920, 0, 1920, 1080}, {0, 400, 1920, 1080}};  // primary right, other lowered
    case 2:
        return {{0, 0, 1280, 1024}, {1280, 0, 1920, 1080}};  // primary left, different sizes
    case 3:
        return {{0, 1080, 1920, 1080}, {0, 0, 1920, 1080}};  // primary below
    default:
        return {{2560, 300, 1366, 768}, {0, 0, 2560, 1440}};  // odd size, both origins non-zero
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
    std::uniform_int_distribution<int> coin(0, 1);
    const std::vector<TRect> layout = RandomLayout(rng);
    // The window covers its monitor, or is a smaller window on it.
    std::optional<TRect> placed;
    if (coin(rng)) {
        const TRect& p = layout[0];
        placed =
            TRect{p.X + std::uniform_int_distribution<int>(0, 300)(rng),
                  p.Y + std::uniform_int_distribution<int>(0, 200)(rng),
                  std::uniform_int_distribution<int>(300, 900)(rng), std::uniform_int_distribution<int>(250, 700)(rng)};
    }
    // The first device steps; others step or follow the hand (a tablet in
    // finer units, a nested server's pointer in pixels).
    std::vector<TDevice> devices{{6, false}};
    const int more = std::uniform_int_distribution<int>(0, 2)(rng);
    for (int d = 0; d < more; ++d) {
        const bool follows = coin(rng);
        devices.push_back({static_cast<uint16_t>(7 + d), follows, follows && coin(rng) ? 34 : 1});
    }
    // Steps reported under a source of their own, as XWayland's relative
    // pointer does.
    for (TDevice& d : devices)
        d.splitReports = !d.followsHand && std::uniform_int_distribution<int>(0, 3)(rng) == 0;
    const uint16_t masterSource = coin(rng) ? 2 : 0;
    const TWarpFate fates[] = {TWarpFate::Honoured, TWarpFate::Ignored, TWarpFate::Late, TWarpFate::PixelOff};
    const TWarpFate fate = coin(rng) ? TWarpFate::Honoured : fates[std::uniform_int_distribution<int>(1, 3)(rng)];
    TPointerWorld world(layout, scale, firstSeq, devices, placed, masterSource, fate);
    Program program(world);

    ResetNavigationRecords();
    InitNavigation([](int, int) {});
    // Straight along -Z and level: the look model is linear while the
    // counted travel stays within the look circle and the vertical band.
    Camera.CenterX = Camera.EyeX;
    Camera.CenterY = Camera.EyeY;
    const TCamera start = Camera;
    world.Request(TRequest::PlaceForm);

    std::uniform_int_distribution<int> action(0, 99), small(1, 15), big(60, 300);
    std::uniform_int_distribution<size_t> device(0, world.devices.size() - 1);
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
            world.HandMove(towardsZero(world.truthX, small(rng), 250), towardsZero(world.truthY, small(rng), 400),
                           device(rng));
        } else if (a < 32) {
            world.HandMoveAcrossWarp(towardsZero(world.truthX, small(rng), 250),
                                     towardsZero(world.truthY, small(rng), 400), device(rng));
        } else if (a < 34) {
            world.HandMove(towardsZero(world.truthX, big(rng), 250), towardsZero(world.truthY, big(rng), 400) / 3,
                           device(rng));
        } else if (a < 47) {
            world.ProcessRequest();
        } else if (a < 50) {
            world.CompositorActs();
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
        } else if (a < 97) {
            world.ServerMovesPointerOff();
        } else {
            world.Request(TRequest::Other);  // the toolkit's own requests
        }
    }
    // The user closes what is open and comes back; the program catches up.
    for (int round = 0; round < 20; ++round) {
        world.Escape();
        world.ClickBoxOk();
        world.FormTakesFocus();
        while (world.ProcessRequest() || world.CompositorActs() || world.Deliver(program)) {
        }
        program.Tick(program.MayHold());
        while (world.ProcessRequest() || world.CompositorActs() || world.Deliver(program)) {
        }
    }
    // The user brings the pointer over the window with the stepping device
    // (a small move if it is there already); then two re-centring periods
    // (100 ms) bring it to the centre.
    {
        world.RaiseForm();
        const TPoint c = world.Centre();
        const int dx = world.OverForm() ? (world.pointer.X < c.X ? 1 : -1) : c.X - world.pointer.X;
        const int dy = world.OverForm() ? 0 : c.Y - world.pointer.Y;
        world.HandMove(dx, dy, 0);
        while (world.ProcessRequest() || world.CompositorActs() || world.Deliver(program)) {
        }
    }
    for (int tick = 0; tick < 2 && world.pointer != world.Centre(); ++tick) {
        program.Tick(program.MayHold());
        while (world.ProcessRequest() || world.CompositorActs() || world.Deliver(program)) {
        }
    }

    std::ostringstream why;
    if (program.receivedX != world.truthX || program.receivedY != world.truthY)
        why << "the look rule received (" << program.receivedX << ", " << program.receivedY
            << ") px of travel, the held travel was (" << world.truthX << ", " << world.truthY << ")\n";
    // And the view: linear in the travel while it stays inside the look
    // circle and the vertical band.
    const double wantX = start.CenterX + world.truthX / 200.0;
    const double wantY = start.CenterY - world.truthY / 200.0;
    if (program.widestX < 590 && program.widestY < 990 &&
        (std::abs(Camera.CenterX - wantX) > 1e-9 || std::abs(Camera.CenterY - wantY) > 1e-9))
        why << "the view turned by (" << (Camera.CenterX - start.CenterX) * 200 << ", "
            << -(Camera.CenterY - start.CenterY) * 200 << ") px\n";
    if (fate == TWarpFate::Honoured && world.pointer != world.Centre())
        why << "the pointer stands at (" << world.pointer.X << "," << world.pointer.Y
            << "), not at the window's centre (" << world.Centre().X << "," << world.Centre().Y << ")\n";
    if (!world.started)
        why << "the window never took the pointer\n";
    if (why.str().empty())
        return {true, {}};
    return {false, "seed " + std::to_string(seed) + ", scale " + std::to_string(scale) + ", warp fate " +
                       std::to_string(static_cast<int>(fate)) + ":\n" + why.str() + "events:\n" + world.LogText()};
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
