// SPDX-License-Identifier: MIT
// One round of the benchmark's window mode: the real program window on the
// current display, full scene from the start-up camera, for a few seconds.
// Prints the median of the rates the program's own frames-per-second monitor
// computed, and the size of the GL surface, as one line for the parent run.
//
// Limits: needs a display (Xvfb at 1920x1080 here) and no other window in
// front; the first two seconds are left out (start-up, first measuring window).
#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "scene/Frame.h"
#include "window/GLView.h"
#include "window/Unit1.h"

namespace {

constexpr int kWarmUpMs = 2000;

// Polls the monitor and keeps each new value it shows after the warm-up.
std::vector<float> SampleMonitor(QApplication& app, double seconds)
{
    std::vector<float> samples;
    float last = -1;
    QElapsedTimer clock;
    clock.start();
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        const float fps = FpsCounter.FramesPerSecond;
        if (clock.elapsed() > kWarmUpMs && fps != last)
            samples.push_back(fps);
        last = fps;
        if (clock.elapsed() > seconds * 1000)
            app.quit();
    });
    poll.start(50);
    QApplication::exec();
    return samples;
}

}  // namespace

int RunWindowRound(int& argc, char** argv, double seconds)
{
    PrepareApplication();
    QApplication app(argc, argv);
    TForm1* form = CreateMainWindow();
    std::vector<float> samples = SampleMonitor(app, seconds);
    const qreal ratio = form->GLView->devicePixelRatio();
    const int width = static_cast<int>(form->GLView->width() * ratio);
    const int height = static_cast<int>(form->GLView->height() * ratio);
    delete form;  // the program's teardown: timer, context, quadric
    if (samples.empty()) {
        std::fprintf(stderr, "the monitor computed no rate in %.0f s\n", seconds);
        return 1;
    }
    std::sort(samples.begin(), samples.end());
    std::printf("window %d %d %.3f\n", width, height, samples[samples.size() / 2]);
    return 0;
}
