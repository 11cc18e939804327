// SPDX-License-Identifier: MIT
// Mouse look through a locked pointer against a model of a Wayland
// compositor, over thousands of seeded random runs: the pointer over the
// form or off it, the keyboard focus on the form or elsewhere, our menu and
// message box, and a lock object the compositor grants at once, late or
// never, takes away at any time and may grant again, with relative moves of
// any fraction either way. Checked at every step: the look rule receives the
// travel made while the window held the pointer, rounded down with the
// fractions carried; the program never makes a second lock object (a
// protocol error that ends the connection) nor destroys one that does not
// exist; and after each HoldLock call a lock object exists exactly while
// the window holds the pointer and keeps it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <optional>
#include <random>
#include <sstream>
#include <string>

#include "navigation/Look.h"
#include "navigation/Navigation.h"
#include "navigation/PointerLock.h"

namespace {

// How the compositor answers a new lock object (or one it took away).
enum class TGrant { AtOnce, Late, Never, Any };

// What a run of cases has to have shown at least once, so that the model
// is known to reach the path the case is named after.
enum class TSight {
    CountedBeforeConfirmation,   // travel counted while a new lock waited for its confirmation
    CountedWithARefusedLock,     // travel counted with a lock the compositor never grants
    CountedAfterTheLockWasLost,  // travel counted after the compositor took the lock away
    FocusLostWhileLocked,        // the keyboard focus left while the lock was in effect
    CountedWithNoLockMade,       // travel counted after a Take the window layer could not carry out
    ConfirmationAfterRelease,    // a confirmation came for a lock already given up
    Count
};

struct TWorldCase {
    const char* name;
    TGrant grant;
    int unlockWeight;    // how often the compositor takes a granted lock away
    int notMadePercent;  // of the Takes the window layer cannot carry out
    bool wlFixed;        // deltas in wl_fixed_t, as the compositor sends them; else any double
    TSight mustSee;
};

struct TSeen {
    bool sight[static_cast<int>(TSight::Count)] = {};
    void Mark(TSight s) { sight[static_cast<int>(s)] = true; }
    bool Has(TSight s) const { return sight[static_cast<int>(s)]; }
    void Add(const TSeen& other)
    {
        for (int i = 0; i < static_cast<int>(TSight::Count); ++i)
            sight[i] = sight[i] || other.sight[i];
    }
};

enum class TOwn { None, Menu, Box };

std::string Pair(long x, long y)
{
    return "(" + std::to_string(x) + ", " + std::to_string(y) + ")";
}

class TLockWorld {
public:
    TLockWorld(uint32_t seed, const TWorldCase& c, bool logging) : rng_(seed), case_(c), logging_(logging) {}

    // Empty when everything held.
    std::string Run(int steps)
    {
        ResetNavigationRecords();
        InitNavigation([](int, int) {});
        // Straight along -Z and level: the look model is linear while the
        // travel stays within the look circle and the vertical band.
        Camera.CenterX = Camera.EyeX;
        Camera.CenterY = Camera.EyeY;
        const TCamera start = Camera;

        // How often each step comes, in the order of the cases below.
        const double unlock = case_.unlockWeight;
        const double weights[] = {40, 5, 7, 4, 6, unlock, 3, 3, 1, 4, 2, 2, 10};
        std::discrete_distribution<int> action(std::begin(weights), std::end(weights));
        for (int i = 0; i < steps && why_.empty(); ++i) {
            CompositorTick();
            switch (action(rng_)) {
            case 0:
                HandMoves();
                break;
            case 1:
                PointerLeaves();
                break;
            case 2:
                PointerEnters();
                break;
            case 3:
                FocusLeaves();
                break;
            case 4:
                FocusEnters();
                break;
            case 5:
                CompositorUnlocks();
                break;
            case 6:
                OpenOwn(TOwn::Menu);
                break;
            case 7:
                OpenOwn(TOwn::Box);
                break;
            case 8:
                MenuItemOpensBox();
                break;
            case 9:
                CloseOwn();
                break;
            case 10:
                ToggleSuspended();
                break;
            case 11:
                Resize();
                break;
            default:
                CallHoldLock();
                break;
            }
        }
        // The user closes what is open and comes back: the window holds the
        // pointer again, with a lock, and counts.
        if (why_.empty()) {
            Log("-- the user comes back");
            canFail_ = false;
            CloseOwn();
            if (suspended_)
                ToggleSuspended();
            FocusEnters();
            PointerEnters();
            CallHoldLock();
            if (!lock_)
                Fail("the window holds the pointer again, but no lock object");
            HandMoves();
        }
        if (why_.empty() && widestX_ < 590 && widestY_ < 990) {
            const double wantX = start.CenterX + gotX_ / kMouseScale;
            const double wantY = start.CenterY - gotY_ / kMouseScale;
            if (std::fabs(Camera.CenterX - wantX) > 1e-9 || std::fabs(Camera.CenterY - wantY) > 1e-9) {
                std::ostringstream s;
                s << "the view turned by (" << (Camera.CenterX - start.CenterX) * kMouseScale << ", "
                  << -(Camera.CenterY - start.CenterY) * kMouseScale << ") px, the look rule received "
                  << Pair(gotX_, gotY_);
                Fail(s.str());
            }
        }
        if (why_.empty())
            return {};
        return why_ + "\n" + log_.str();
    }

    TSeen seen;

private:
    // ---- the truth
    bool Holds() const { return started_ && focused_ && inside_ && own_ == TOwn::None; }
    // The window layer's side: no menu or box of ours, the window shown and active.
    bool Keeps() const { return own_ == TOwn::None && !suspended_; }

    bool Coin() { return std::uniform_int_distribution<int>(0, 1)(rng_) != 0; }
    int Percent() { return std::uniform_int_distribution<int>(0, 99)(rng_); }

    // The story is told only when a failing seed runs again.
    template <class F> void Log(F&& line)
    {
        if (logging_)
            log_ << line() << "\n";
    }
    void Log(const char* line)
    {
        if (logging_)
            log_ << line << "\n";
    }
    void Fail(const std::string& what)
    {
        if (why_.empty())
            why_ = what;
    }
    std::string State() const
    {
        std::ostringstream s;
        s << " [started " << started_ << " focused " << focused_ << " inside " << inside_ << " own "
          << static_cast<int>(own_) << " suspended " << suspended_ << " lock " << lock_ << " active " << active_
          << " grant in " << grantIn_ << " phase " << static_cast<int>(PointerLockState.Phase) << "]";
        return s.str();
    }

    // ---- the program, as the window layer drives it
    void CallHoldLock(bool aboutToOpen = false)
    {
        const bool keeps = Keeps() && !aboutToOpen;
        if (!started_ && keeps && focused_)
            started_ = true;
        const TLockRequest r = HoldLock(keeps, centre_);
        const std::string call = "HoldLock(" + std::to_string(keeps) + ")";
        bool notMade = false;
        switch (r) {
        case TLockRequest::Keep:
            Log([&] { return call + ": keep" + State(); });
            break;
        case TLockRequest::Take:
            Log([&] { return call + ": take" + State(); });
            if (lock_) {
                Fail("asked to take a lock while one exists: a second constraint is a protocol error");
                return;
            }
            if (canFail_ && Percent() < case_.notMadePercent) {
                Log("  the lock object could not be made");
                NoteLockNotMade();
                notMade = true;
                noneMade_ = true;
                break;
            }
            lock_ = true;
            active_ = false;
            everActive_ = false;
            noneMade_ = false;
            grantIn_ = PickGrant();
            refused_ = grantIn_ < 0;
            TryGrant();
            break;
        case TLockRequest::Release: {
            Log([&] { return call + ": release" + State(); });
            if (!lock_) {
                Fail("asked to release a lock that does not exist");
                return;
            }
            const bool pending = !active_ && grantIn_ >= 0;
            lock_ = false;
            active_ = false;
            // The compositor's confirmation may have crossed the destroy request.
            if (pending && Percent() < 30) {
                Log("  a confirmation for the lock just given up");
                NoteLocked();
                seen.Mark(TSight::ConfirmationAfterRelease);
            }
            break;
        }
        }
        if (lock_ != (keeps && Holds() && !notMade))
            Fail(std::string(lock_ ? "a lock object" : "no lock object") + " after " + call + " while the window " +
                 (Holds() ? "holds" : "does not hold") + " the pointer" + State());
    }
    // The window layer looks again after most of the compositor's events.
    void AfterFact()
    {
        if (Percent() < 85)
            CallHoldLock();
    }

    // ---- the compositor and its lock object
    int PickGrant()
    {
        TGrant g = case_.grant;
        if (g == TGrant::Any)
            g = static_cast<TGrant>(std::uniform_int_distribution<int>(0, 2)(rng_));
        switch (g) {
        case TGrant::AtOnce:
            return 0;
        case TGrant::Late:
            return std::uniform_int_distribution<int>(1, 25)(rng_);
        default:
            return -1;
        }
    }
    // The lock takes effect once it is due and the pointer is over the surface.
    void TryGrant()
    {
        if (!lock_ || active_ || grantIn_ != 0 || !inside_)
            return;
        active_ = true;
        everActive_ = true;
        Log([&] { return "compositor: locked" + State(); });
        NoteLocked();
        AfterFact();
    }
    void CompositorTick()
    {
        if (lock_ && !active_ && grantIn_ > 0)
            --grantIn_;
        TryGrant();
    }
    void Unlock()
    {
        active_ = false;
        // Persistent: the compositor may take it up again, or never.
        grantIn_ = Coin() ? PickGrant() : -1;
        Log([&] { return "compositor: unlocked, grant in " + std::to_string(grantIn_); });
        NoteUnlocked();
    }
    void CompositorUnlocks()
    {
        if (!active_)
            return;
        Unlock();
        AfterFact();
    }

    // ---- the hand and the pointer
    double Delta(double truth, double bound)
    {
        // Mostly fractions, sometimes whole steps; towards zero when far out.
        const double size = Coin() ? 1 : 8;
        double d;
        if (case_.wlFixed) {
            const int units = static_cast<int>(size * 256);
            d = std::uniform_int_distribution<int>(0, units)(rng_) / 256.0;
        } else {
            d = std::uniform_real_distribution<double>(0, size)(rng_);
        }
        if (truth > bound)
            return -d;
        if (truth < -bound)
            return d;
        return Coin() ? d : -d;
    }
    void HandMoves()
    {
        const double dx = Delta(trueX_, 250);
        const double dy = Delta(trueY_, 400);
        const bool counts = Holds();
        if (counts) {
            trueX_ += dx;
            trueY_ += dy;
            if (lock_ && !active_ && !everActive_)
                seen.Mark(TSight::CountedBeforeConfirmation);
            if (lock_ && !active_ && everActive_)
                seen.Mark(TSight::CountedAfterTheLockWasLost);
            if (lock_ && refused_)
                seen.Mark(TSight::CountedWithARefusedLock);
            if (!lock_ && noneMade_)
                seen.Mark(TSight::CountedWithNoLockMade);
        }
        const TTravelOut client = NoteRelativeMotion(dx, dy);
        const auto hand = [&] {
            std::ostringstream line;
            line.precision(17);
            line << "hand (" << dx << ", " << dy << ")" << (counts ? " held" : "");
            return line.str();
        };
        if (client.has_value() != counts) {
            Fail(hand() + (counts ? ": not counted" : ": counted") + State());
            return;
        }
        if (client) {
            const long mx = client->X - std::lround(LookState.LastMouseX);
            const long my = client->Y - std::lround(LookState.LastMouseY);
            gotX_ += mx;
            gotY_ += my;
            // The point stands off the surface's centre by the travel: the cursor hint goes there.
            if (client->X - centre_.X != mx || client->Y - centre_.Y != my) {
                Fail(hand() + ": the point handed on is " + Pair(client->X, client->Y) + ", the travel " +
                     Pair(mx, my) + " from the centre " + Pair(centre_.X, centre_.Y));
                return;
            }
            widestX_ = std::max(widestX_, std::labs(gotX_));
            widestY_ = std::max(widestY_, std::labs(gotY_));
            MouseLook(client->X, client->Y);
            Log([&] {
                std::ostringstream line;
                line.precision(17);
                line << hand() << ": the look rule receives " << Pair(mx, my) << ", in all " << Pair(gotX_, gotY_)
                     << " of (" << trueX_ << ", " << trueY_ << ")";
                return line.str();
            });
        } else {
            Log(hand);
        }
        CheckCarry();
    }
    // Carried fractions: the whole pixels received are the held travel
    // rounded down, exactly for wl_fixed_t deltas (sums of them are exact in
    // a double); for any double, within the rounding of its sums.
    void CheckCarry()
    {
        const auto within = [&](long got, double truth) {
            if (case_.wlFixed)
                return got == std::floor(truth);
            return got > truth - 1 - 1e-9 && got <= truth + 1e-9;
        };
        if (!within(gotX_, trueX_) || !within(gotY_, trueY_)) {
            std::ostringstream s;
            s.precision(17);
            s << "the look rule received " << Pair(gotX_, gotY_) << " px, the held travel is (" << trueX_ << ", "
              << trueY_ << ")";
            Fail(s.str());
        }
    }
    void PointerLeaves()
    {
        if (!inside_)
            return;
        if (active_) {
            // A locked pointer stays; the compositor may let it go first.
            if (Coin())
                return;
            Unlock();
            AfterFact();
        }
        inside_ = false;
        Log("compositor: pointer left");
        NoteLockInside(false);
        AfterFact();
    }
    void PointerEnters()
    {
        if (inside_)
            return;
        inside_ = true;
        Log("compositor: pointer entered");
        NoteLockInside(true);
        AfterFact();
        TryGrant();
    }
    void FocusLeaves()
    {
        if (!focused_)
            return;
        if (active_)
            seen.Mark(TSight::FocusLostWhileLocked);
        // Some compositors end the lock with the focus, before or after telling it.
        const int unlock = active_ ? std::uniform_int_distribution<int>(0, 2)(rng_) : 0;
        if (unlock == 1)
            Unlock();
        focused_ = false;
        Log("compositor: focus left");
        NoteLockFocus(false);
        if (unlock == 2)
            Unlock();
        AfterFact();
    }
    void FocusEnters()
    {
        if (focused_)
            return;
        focused_ = true;
        Log("compositor: focus entered");
        NoteLockFocus(true);
        AfterFact();
    }

    // ---- our menu and message box
    void OpenOwn(TOwn which)
    {
        if (own_ != TOwn::None)
            return;
        // The window layer lets go just before it opens, or just after.
        const bool before = Coin();
        if (before)
            CallHoldLock(true);
        own_ = which;
        Log(which == TOwn::Menu ? "menu opens" : "box opens");
        NoteLockOwnWindow(true);
        CallHoldLock();
        // The popup's grab takes the pointer, a box the focus, or neither.
        if (Coin() && inside_ && !active_) {
            inside_ = false;
            Log("compositor: pointer left for the popup");
            NoteLockInside(false);
            AfterFact();
        }
        if (Coin())
            FocusLeaves();
    }
    void MenuItemOpensBox()
    {
        if (own_ != TOwn::Menu)
            return;
        own_ = TOwn::Box;
        Log("a menu item opens the box");
        NoteLockOwnWindow(true);
        CallHoldLock();
    }
    void CloseOwn()
    {
        if (own_ == TOwn::None)
            return;
        own_ = TOwn::None;
        Log("our menu or box closes");
        NoteLockOwnWindow(false);
        CallHoldLock();
    }

    // ---- the window
    void ToggleSuspended()
    {
        suspended_ = !suspended_;
        Log(suspended_ ? "look off" : "look on");
        CallHoldLock();
    }
    void Resize()
    {
        centre_ = {std::uniform_int_distribution<int>(100, 1900)(rng_),
                   std::uniform_int_distribution<int>(100, 1000)(rng_)};
        Log([&] { return "resized, centre " + Pair(centre_.X, centre_.Y); });
        CallHoldLock();
    }

    std::mt19937 rng_;
    const TWorldCase& case_;
    const bool logging_;
    std::ostringstream log_;
    std::string why_;
    bool canFail_ = true;

    bool focused_ = false, inside_ = false;
    TOwn own_ = TOwn::None;
    bool suspended_ = false;
    TPoint centre_{960, 540};
    bool started_ = false;

    bool lock_ = false;        // the lock object exists
    bool active_ = false;      // the compositor has it in effect
    bool everActive_ = false;  // this object was in effect once
    bool refused_ = false;     // the compositor never grants this object
    bool noneMade_ = false;    // the last Take could not be carried out
    int grantIn_ = -1;         // steps until the compositor grants it; -1 never

    double trueX_ = 0, trueY_ = 0;
    long gotX_ = 0, gotY_ = 0;
    long widestX_ = 0, widestY_ = 0;
};

TEST(PointerLockWorld, HeldTravelReachesTheLookWithOneLockAtATime)
{
    const TWorldCase cases[] = {
        {"lock granted at once", TGrant::AtOnce, 1, 5, true, TSight::ConfirmationAfterRelease},
        {"lock granted late", TGrant::Late, 1, 5, true, TSight::CountedBeforeConfirmation},
        {"lock refused", TGrant::Never, 0, 5, true, TSight::CountedWithARefusedLock},
        {"lock lost to the compositor", TGrant::Any, 8, 5, true, TSight::CountedAfterTheLockWasLost},
        {"focus lost while locked", TGrant::AtOnce, 0, 0, true, TSight::FocusLostWhileLocked},
        {"lock objects not made", TGrant::AtOnce, 2, 40, true, TSight::CountedWithNoLockMade},
        {"any compositor, deltas of any fraction", TGrant::Any, 3, 5, false, TSight::CountedBeforeConfirmation},
    };
    for (const TWorldCase& c : cases) {
        SCOPED_TRACE(c.name);
        TSeen seen;
        bool failed = false;
        for (uint32_t seed = 1; seed <= 3000 && !failed; ++seed) {
            TLockWorld world(seed, c, false);
            failed = !world.Run(300).empty();
            if (failed) {
                // Again with its story told.
                TLockWorld told(seed, c, true);
                ADD_FAILURE() << c.name << ", seed " << seed << ": " << told.Run(300);
            }
            seen.Add(world.seen);
        }
        if (!failed) {
            EXPECT_TRUE(seen.Has(c.mustSee)) << c.name << ": no run reached the case it is named after";
        }
    }
}

}  // namespace
