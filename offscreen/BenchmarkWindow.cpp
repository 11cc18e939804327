// SPDX-License-Identifier: MIT
// The benchmark command's flight in the program's window; see Benchmark.h.
//
// The window is the program's own, drawing its own frame; the flight only
// sets the camera before each frame and times the frames as they reach the
// screen. While it flies, the user's keys and mouse are kept from the window
// (they would move the camera or open the menu) except Escape, which stops
// the flight. The activation keys the window sends itself still arrive: they
// light the lamps, and the flight waits for that start state.
#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QScreen>

#include "lighting/LightRig.h"
#include "navigation/CameraFlight.h"
#include "offscreen/Benchmark.h"
#include "options/Exit.h"
#include "window/GLView.h"
#include "window/Unit1.h"

namespace {

// Frames drawn in the start state before the first timed one; and how long
// the flight waits for the activation to light the lamps before it starts anyway.
constexpr int kWarmUpFrames = 3;
constexpr int kStartStateWaitMs = 3000;

class TWindowFlight : public QObject {
public:
    TWindowFlight(TForm1& form, const TBenchmarkOptions& options, std::vector<TFlightLeg> legs)
        : form_(form), options_(options), legs_(std::move(legs)),
          report_(NewReport("window", legs_.size(), options.FramesPerLeg))
    {
        waiting_.start();
        connect(form.GLView, &QOpenGLWindow::frameSwapped, this, &TWindowFlight::FrameShown);
        qApp->installEventFilter(this);
    }

    ~TWindowFlight() override { qApp->removeEventFilter(this); }

    TBenchmarkReport& Report() { return report_; }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        switch (e->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
            // The window's own activation keys are posted, not typed.
            if (!e->spontaneous())
                break;
            if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Escape)
                form_.close();
            return true;
        case QEvent::MouseMove:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::ContextMenu:
            return true;
        default:
            break;
        }
        return QObject::eventFilter(watched, e);
    }

private:
    void FrameShown()
    {
        const double now = clock_.isValid() ? static_cast<double>(clock_.nsecsElapsed()) / 1e6 : 0;
        if (!clock_.isValid())
            clock_.start();
        const double sinceLast = now - lastSwapMs_;
        lastSwapMs_ = now;

        if (warmUp_ < kWarmUpFrames) {
            // Until the activation has lit the lamps, the start view waits.
            if (LightRig.LightingOn == 1 || waiting_.elapsed() > kStartStateWaitMs)
                ++warmUp_;
            if (warmUp_ == kWarmUpFrames)
                Begin();
            Show(legs_.front().Start);
            return;
        }
        if (leg_ >= legs_.size())
            return;  // done: the window only waits to close
        report_.Legs.back().FrameMs.push_back(sinceLast);
        if (++frame_ == options_.FramesPerLeg) {
            PrintOut(LegProgressLine(report_, leg_) + "\n");
            frame_ = 0;
            if (++leg_ == legs_.size()) {
                report_.Complete = true;
                form_.close();
                return;
            }
            report_.Legs.push_back({legs_[leg_].From, legs_[leg_].To, {}});
        }
        Show(FlightFrame(legs_[leg_], frame_, options_.FramesPerLeg));
        ShowProgress();
    }

    void Begin()
    {
        form_.GLView->makeCurrent();
        ReadGLStrings(report_);
        form_.GLView->doneCurrent();
        const QSize size = form_.GLView->DevicePixelSize();
        report_.Width = size.width();
        report_.Height = size.height();
        report_.Legs.push_back({legs_[0].From, legs_[0].To, {}});
        StartCountingTiles();
        form_.SetMonitorVisible(0, true);  // the status bar carries the progress
    }

    void Show(const TCamera& cam)
    {
        {
            const std::lock_guard lock(NavLock);
            Camera = cam;
        }
        form_.RequestRepaint();
    }

    void ShowProgress()
    {
        const int done = static_cast<int>(leg_) * options_.FramesPerLeg + frame_;
        const int all = static_cast<int>(legs_.size()) * options_.FramesPerLeg;
        form_.SB1Panel->setText(
            QString("Benchmark: leg %1 of %2, %3 -> %4, frame %5 of %6 (%7 %)")
                .arg(leg_ + 1)
                .arg(legs_.size())
                .arg(QString::fromStdString(legs_[leg_].From), QString::fromStdString(legs_[leg_].To))
                .arg(frame_ + 1)
                .arg(options_.FramesPerLeg)
                .arg(100 * done / all));
    }

    TForm1& form_;
    const TBenchmarkOptions& options_;
    const std::vector<TFlightLeg> legs_;
    TBenchmarkReport report_;
    QElapsedTimer clock_;
    QElapsedTimer waiting_;
    double lastSwapMs_ = 0;
    int warmUp_ = 0;
    size_t leg_ = 0;
    int frame_ = 0;
};

}  // namespace

int RunWindowBenchmark(const TBenchmarkOptions& o)
{
    if (const std::string problem = BenchmarkOutputProblem(o); !problem.empty())
        return Fail(problem);
    // The path is made with the program's own operations on the navigation
    // state, which the window's tick thread shares: before the window exists.
    std::vector<TFlightLeg> legs = FlightLegs(CameraPath());
    TForm1* form = nullptr;
    if (o.Width > 0) {
        Form1 = form = new TForm1;
        form->KeepWindowedSize(QSize(o.Width, o.Height));
    } else {
        form = CreateMainWindow();
    }
    TBenchmarkReport report;
    {
        form->SetPointerLook(false);
        TWindowFlight flight(*form, o, std::move(legs));
        QApplication::exec();
        report = flight.Report();
    }
    // Counted over every frame of the flight, the leg under way included.
    ReadTileCounts(report);
    // Stopped early: the legs done so far, without the one under way.
    if (!report.Complete && !report.Legs.empty() &&
        static_cast<int>(report.Legs.back().FrameMs.size()) < o.FramesPerLeg)
        report.Legs.pop_back();
    delete form;  // the teardown: timer, context, quadric
    return FinishBenchmark(report, o);
}
