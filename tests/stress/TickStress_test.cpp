// SPDX-License-Identifier: MIT
// The tick thread against the window thread: thousands of ticks while mouse
// look, key downs and ups, the help suspension and real frames on a headless
// GL context hammer the shared navigation state. The test script runs these
// under ThreadSanitizer too, which is where the first one finds its faults
// (the camera itself may run off to infinity under this input: S held while R
// is pressed grows the height by a tenth per tick, and nothing bounds it); in
// a plain build the second still checks that a frame never sees the eye moved
// without the look-at point.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>

#include <GL/gl.h>

#include "commands/KeyTable.h"
#include "commands/ProgramState.h"
#include "commands/VirtualKeys.h"
#include "lighting/LightRig.h"
#include "navigation/Look.h"
#include "navigation/Motion.h"
#include "navigation/Recentre.h"
#include "offscreen/headless/HeadlessGL.h"
#include "scene/Frame.h"
#include "tick/Tick.h"

namespace {

class CountingTickHost : public TTickHost {
public:
    bool ApplicationActive() const override { return true; }
    // The window layer queues the re-centring to the window thread; the loop
    // below makes it there.
    void RecentreCursor() override { recentres.fetch_add(1, std::memory_order_relaxed); }
    void RequestRepaint() override { repaints.fetch_add(1, std::memory_order_relaxed); }
    std::atomic<int> repaints{0};
    std::atomic<int> recentres{0};
};

// A command host whose modal message returns at once, as if closed at once.
class QuietHost : public TCommandHost {
public:
    void CloseMainWindow() override {}
    bool MonitorVisible(int) const override { return false; }
    void SetMonitorVisible(int, bool) override {}
    void ShowModalMessage(const std::string&) override { std::this_thread::yield(); }
    void SetSmoothing(bool) override {}
    void RequestRepaint() override {}
};

// A small frame of the whole scene from the camera as the frame takes it.
void RenderSmallFrame()
{
    EXPECT_EQ(RenderFrame(64, 48, CameraSnapshot()), TFrameOutcome::Drawn);
}

class TickStress : public ::testing::Test {
protected:
    TickStress() : gl_(64, 48) {}
    void SetUp() override
    {
        ASSERT_TRUE(gl_.ok()) << gl_.error();
        ResetProgramState();
        SetCreationGLState();
    }
    void TearDown() override { ReleaseQuadric(); }
    HeadlessGL gl_;
};

TEST_F(TickStress, WindowThreadAndTickShareNavigationSafely)
{
    TickCounter = 0;
    CountingTickHost tickHost;
    TPeriodicTimer timer;
    timer.Start(std::chrono::microseconds(50), [&] { TimerTick(tickHost); });

    QuietHost host;
    const uint16_t keys[] = {vkW, vkA, vkS, vkD, vkKey1, vkKey2, vkUp, vkR};
    int iterations = 0;
    uint32_t seq = 1;
    StartPointerHold({683, 384}, {0, 0}, [&seq](TPoint) { return seq++; });
    NoteFocus(true);
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    for (int i = 0; (tickHost.repaints < 3000 || i < 2000) && std::chrono::steady_clock::now() < giveUp; ++i) {
        iterations = i;
        FormKeyDown(host, keys[i % 8]);
        const TPoint p{683 + (i % 41) - 20, 384 + (i % 13) - 6};
        // Travel and re-centring as the window thread sees them: a device's
        // report, then its motion.
        const TAxes step{{true, true}, {double(i % 7) - 3, double(i % 5) - 2}};
        const uint32_t time = static_cast<uint32_t>(i);
        if (const auto client = NoteRawMotion({6, seq, time, step, step}))
            MouseLook(client->X, client->Y);
        if (const auto client = NotePointerEvent({TPointerEventKind::Motion, seq++, p, true, 6, time, {}}))
            MouseLook(client->X, client->Y);
        if (i % 5 == 0)
            RecentreAt({683, 384}, [&seq](TPoint) { return seq++; });
        if (i % 3 == 0)
            FormKeyUp(keys[(i + 1) % 4]);
        if (i % 500 == 0)
            Help1Click(host);
        if (i % 50 == 0)
            RenderSmallFrame();
        std::this_thread::yield();  // a window thread waits for events between handlers
    }
    timer.Stop();
    EXPECT_GE(tickHost.repaints.load(), 3000) << "the tick starved";
    EXPECT_GE(iterations, 1999);
    for (uint16_t k : {vkW, vkA, vkS, vkD})
        FormKeyUp(k);
}

TEST_F(TickStress, FrameNeverSeesAHalfAppliedStep)
{
    Camera.CenterY = Camera.EyeY;  // level: W moves only X and Z
    StartWalking(TWalk::Forward);
    const double dx = Camera.CenterX - Camera.EyeX;
    const double dz = Camera.CenterZ - Camera.EyeZ;
    CountingTickHost tickHost;
    TPeriodicTimer timer;
    timer.Start(std::chrono::microseconds(20), [&] { TimerTick(tickHost); });
    int torn = 0;
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    for (int frame = 0; tickHost.repaints < 3000 && std::chrono::steady_clock::now() < giveUp; ++frame) {
        if (frame % 100 == 0)
            RenderSmallFrame();
        const TCamera c = CameraSnapshot();
        // Every step moves both points by the same single-precision amount.
        if (std::abs((c.CenterX - c.EyeX) - dx) > 1e-6 || std::abs((c.CenterZ - c.EyeZ) - dz) > 1e-6)
            ++torn;
    }
    timer.Stop();
    StopWalking(TWalk::Forward);
    EXPECT_EQ(torn, 0);
    EXPECT_GE(tickHost.repaints.load(), 3000) << "the tick starved";
}

}  // namespace
