// SPDX-License-Identifier: MIT
// Who holds the pointer and the keys, on the real desktop: the popup menu,
// a message box and another application take them and give them back, and
// afterwards the view has received exactly the travel made while the window
// held the pointer, nothing walks by itself, and the pointer rests at the
// centre of the primary monitor. Keys are found by their place under a
// layout without Latin letters, and a release after a layout switch ends
// what its press started.
#include "tests/window/WindowHarness.h"

#include <QFrame>
#include <QMenu>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "lighting/LightRig.h"
#include "navigation/Look.h"
#include "scene/Frame.h"

namespace {

// The pointer at the centre and the view straight along -Z (key 1), so that
// a few hundred pixels of travel stay inside the look circle.
void SettleFacingMinusZ()
{
    ASSERT_EQ(StillnessAtTheCentre(), "");
    Xdotool("key 1");
    ASSERT_TRUE(WaitFor([] {
        const TCamera c = LockedCamera();
        return c.CenterX == c.EyeX;
    }));
}

void ExpectSameView(const TCamera& a, const TCamera& b)
{
    EXPECT_NEAR(a.CenterX, b.CenterX, 1e-9);
    EXPECT_NEAR(a.CenterY, b.CenterY, 1e-9);
    EXPECT_NEAR(a.CenterZ, b.CenterZ, 1e-9);
    EXPECT_EQ(a.EyeZ, b.EyeZ);
}

// A travel of about (dx, dy) in several steps, as a user's hand makes it.
std::string Travel(int dx, int dy, int steps)
{
    return RelativeMoves(steps, dx / steps, dy / steps, 20);
}

// Another X client that can take the focus.
class OtherApplication {
public:
    OtherApplication()
    {
        const TPoint at = PrimaryCentre();
        process_.start("xmessage",
                       {"-name", "streetscene-other", "-geometry",
                        "+" + QString::number(at.X - 200) + "+" + QString::number(at.Y - 150), "another application"});
        started_ = process_.waitForStarted(5000);
    }
    ~OtherApplication()
    {
        process_.kill();
        process_.waitForFinished(2000);
    }
    bool Started() const { return started_; }
    static std::string Focus() { return DisplayHasWindowManager() ? "windowactivate --sync" : "windowfocus --sync"; }
    bool TakeFocus() const
    {
        return Xdotool("search --sync --classname streetscene-other " + Focus()) == 0 &&
               WaitFor([] { return QGuiApplication::applicationState() != Qt::ApplicationActive; });
    }
    static bool GiveFocusBack()
    {
        return Xdotool(Focus() + " " + std::to_string(Form1->winId())) == 0 && QTest::qWaitForWindowActive(Form1);
    }

private:
    QProcess process_;
    bool started_ = false;
};

// Pointer events from before the window covered its monitor, and the first
// re-centring's, turn nothing.
TEST_F(WindowTest, TheViewAfterStartIsTheStartView)
{
    EXPECT_EQ(StillnessAtTheCentre(), "");
    const TCamera c = LockedCamera();
    const TCamera s = kStartCamera;
    EXPECT_EQ(std::memcmp(&c, &s, sizeof c), 0)
        << "look-at point (" << c.CenterX << ", " << c.CenterY << ", " << c.CenterZ << ")";
}

TEST_F(WindowTest, MenuClosedWithEscapeAfterTheHandMovedOverIt)
{
    SettleFacingMinusZ();
    const TCamera before = LockedCamera();
    ASSERT_EQ(Xdotool("click 3"), 0);
    ASSERT_TRUE(WaitFor([] { return Form1->PopupMenu1->isVisible(); }));
    ASSERT_EQ(Xdotool(Travel(120, 70, 6)), 0);
    QTest::qWait(200);
    ASSERT_EQ(Xdotool("key Escape"), 0);
    ASSERT_TRUE(WaitFor([] { return !Form1->PopupMenu1->isVisible(); }));
    EXPECT_EQ(StillnessAtTheCentre(), "");
    ExpectSameView(LockedCamera(), before);
    // And the hand's next move turns the view by itself alone.
    ASSERT_EQ(Xdotool("mousemove_relative -- 10 0"), 0);
    EXPECT_TRUE(WaitFor([&] { return std::abs(LockedCamera().CenterX - before.CenterX - 0.05) < 1e-9; }));
    EXPECT_EQ(StillnessAtTheCentre(), "");
}

TEST_F(WindowTest, MenuClosedByClickingAnItem)
{
    SettleFacingMinusZ();
    const TCamera before = LockedCamera();
    ASSERT_EQ(Xdotool("click 3"), 0);
    ASSERT_TRUE(WaitFor([] { return Form1->PopupMenu1->isVisible(); }));
    QMenu* menu = Form1->PopupMenu1;
    const QRect item = menu->actionGeometry(Form1->MenuActions[0]);  // Buildings On/Off
    const QPoint global = menu->mapToGlobal(item.center());
    const QPoint formPoint = Form1->mapFromGlobal(global);
    ASSERT_EQ(Xdotool(Travel(40, 20, 4) + MoveTo(DeviceOfFormPoint(formPoint)) + " sleep 0.2 click 1"), 0);
    ASSERT_TRUE(WaitFor([] { return SceneToggles.ShowBuildings == 0; })) << "the item was chosen";
    ASSERT_TRUE(WaitFor([] { return !Form1->PopupMenu1->isVisible(); }));
    EXPECT_EQ(StillnessAtTheCentre(), "");
    ExpectSameView(LockedCamera(), before);
}

TEST_F(WindowTest, MessageBoxClosedByClickingOk)
{
    SettleFacingMinusZ();
    const TCamera before = LockedCamera();
    // Over the box and onto its button, as a hand goes; the click ends the modal loop.
    const auto hand = ClickOkWhenMessageBoxShows(Travel(-60, 90, 4));
    ASSERT_EQ(Xdotool("key 5"), 0);
    ASSERT_TRUE(WaitFor([&] { return hand->Closed && QApplication::activeModalWidget() == nullptr; }, 8000))
        << hand->Clicks << " clicks did not close the box";
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form1));
    EXPECT_EQ(hand->Failures, 0);
    EXPECT_EQ(StillnessAtTheCentre(), "");
    ExpectSameView(LockedCamera(), before);
}

TEST_F(WindowTest, AnotherApplicationFocusedAndThePointerMovedOverIt)
{
    SettleFacingMinusZ();
    const TCamera before = LockedCamera();
    OtherApplication other;
    ASSERT_TRUE(other.Started());
    ASSERT_TRUE(other.TakeFocus()) << "the other application never took the focus";
    ASSERT_EQ(Xdotool(Travel(-150, 60, 5)), 0);
    QTest::qWait(300);
    EXPECT_EQ(PointerDevicePosition(), (TPoint{PrimaryCentre().X - 150, PrimaryCentre().Y + 60}))
        << "nothing pulls the pointer away from another application";
    ASSERT_TRUE(OtherApplication::GiveFocusBack());
    EXPECT_EQ(StillnessAtTheCentre(), "");
    ExpectSameView(LockedCamera(), before);
}

TEST_F(WindowTest, WReleasedWhileAnotherClientHasTheFocusStopsWalking)
{
    OtherApplication other;
    ASSERT_TRUE(other.Started());
    // A window manager may give the new window the focus when it maps; the
    // W is meant for the form.
    ASSERT_EQ(Xdotool("search --sync --onlyvisible --classname streetscene-other"), 0);
    ASSERT_TRUE(OtherApplication::GiveFocusBack());
    ASSERT_EQ(Xdotool("keydown w"), 0);
    ASSERT_TRUE(WaitFor([] { return MotionState.HeldW == 1; }));
    ASSERT_TRUE(other.TakeFocus());
    EXPECT_TRUE(WaitFor([] { return MotionState.HeldW == 0; })) << "losing the focus releases the keys";
    ASSERT_EQ(Xdotool("keyup w"), 0);  // to the other client
    const double stoppedAt = LockedCamera().EyeZ;
    QTest::qWait(300);
    EXPECT_EQ(LockedCamera().EyeZ, stoppedAt);
    ASSERT_TRUE(OtherApplication::GiveFocusBack());
    EXPECT_EQ(StillnessAtTheCentre(), "") << "coming back starts nothing";
    EXPECT_EQ(LockedCamera().EyeZ, stoppedAt);
    EXPECT_EQ(MotionState.HeldW, 0);
}

// Sets a keyboard layout for the display and puts the US one back at the end.
class Layout {
public:
    explicit Layout(const std::string& name) { Set(name); }
    ~Layout() { Set("us"); }
    static void Set(const std::string& name)
    {
        ASSERT_EQ(std::system(("setxkbmap " + name).c_str()), 0) << name;
        QTest::qWait(200);  // the toolkit rereads the keymap
    }
};

TEST_F(WindowTest, LettersByTheirPlaceUnderARussianLayout)
{
    Layout russian("ru");
    // X key codes of the places of H and W on the keyboard.
    ASSERT_EQ(Xdotool("key 43"), 0);
    EXPECT_TRUE(WaitFor([] { return Form1->SB1->isVisible(); })) << "H by its place";
    const double startZ = LockedCamera().EyeZ;
    ASSERT_EQ(Xdotool("keydown 25"), 0);
    EXPECT_TRUE(WaitFor([] { return MotionState.HeldW == 1; })) << "W by its place";
    QTest::qWait(200);  // some twenty ticks of walking
    ASSERT_EQ(Xdotool("keyup 25"), 0);
    EXPECT_TRUE(WaitFor([] { return MotionState.HeldW == 0; }));
    EXPECT_LT(LockedCamera().EyeZ, startZ);
}

// Presses W (key code 25) under a US layout, switches to French, where the
// same key is Z, keeps it held for holdMs more and releases it: the release
// must end the W and the camera stop.
void ReleaseAfterASwitchToFrench(int holdMs)
{
    Layout layout("us");
    ASSERT_EQ(Xdotool("keydown 25"), 0);
    ASSERT_TRUE(WaitFor([] { return MotionState.HeldW == 1; }));
    Layout::Set("fr");
    if (holdMs > 0) {
        QTest::qWait(holdMs);
        EXPECT_TRUE(WaitFor([] { return MotionState.HeldW == 1; })) << "a repeat let W go";
    }
    ASSERT_EQ(Xdotool("keyup 25"), 0);
    EXPECT_TRUE(WaitFor([] { return MotionState.HeldW == 0; })) << "W still held: the camera walks on";
    const double stoppedAt = LockedCamera().EyeZ;
    QTest::qWait(300);
    EXPECT_EQ(LockedCamera().EyeZ, stoppedAt);
}

TEST_F(WindowTest, ReleaseAfterALayoutSwitchEndsWhatThePressStarted)
{
    ReleaseAfterASwitchToFrench(0);
}

// Held past the server's auto-repeat delay (660 ms by default), the key
// repeats under the new layout as Z; those repeats must go on being the W the
// press started, or the release ends a Z and the camera walks on.
TEST_F(WindowTest, AKeyHeldThroughALayoutSwitchRepeatsWhatThePressStarted)
{
    ReleaseAfterASwitchToFrench(1000);
}

}  // namespace
