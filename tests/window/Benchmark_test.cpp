// SPDX-License-Identifier: MIT
// The benchmark command in the program's real window: a short flight in a
// window of the asked size shows its progress on the status bar and ends with
// exit 0 and every leg; Escape stops a flight early with exit 1 and the legs
// done so far.
#include "tests/window/WindowHarness.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPalette>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>

#include <string>

namespace {

// Pumps events until the process has printed `text` on standard output (kept in `out`).
bool WaitForOutput(QProcess& program, QByteArray& out, const QByteArray& text, int timeoutMs)
{
    // A process that has ended also ends the wait, so a crash does not use up the whole timeout;
    // the second check of the text then tells success from that exit. Output is appended to what
    // the caller already holds, because the text may arrive split over two reads.
    return WaitFor(
               [&] {
                   out += program.readAllStandardOutput();
                   return out.contains(text) || program.state() == QProcess::NotRunning;
               },
               timeoutMs) &&
           out.contains(text);
}

TEST(BenchmarkWindow, AShortFlightInAWindowOfTheAskedSizeShowsItsProgressAndFinishes)
{
    QTemporaryDir folder;
    const QString json = folder.filePath("run.json");
    // Declared after the folder and so destroyed before it: when an assertion returns early, the
    // QProcess destructor kills the program before its folder is removed.
    QProcess program;
    program.start(STREETSCENE_EXE,
                  {"--benchmark", "--size", "640x360", "--benchmark-frames", "12", "--benchmark-json", json});
    ASSERT_TRUE(program.waitForStarted(5000));
    const std::string window = WaitForFocusedForm(program.processId());
    ASSERT_FALSE(window.empty()) << "the benchmark's window never took the focus";
    const std::string geometry = Capture("xdotool getwindowgeometry " + window);
    EXPECT_NE(geometry.find("Geometry: 640x360"), std::string::npos) << geometry;

    // During the flight the status bar, along the window's bottom, carries the progress.
    QByteArray out;
    // The first progress line shows that the flight is under way, so the picture below is taken
    // during it and not while the window is still loading.
    ASSERT_TRUE(WaitForOutput(program, out, "leg 1/", 60000)) << out.toStdString();
    const QImage shot = QGuiApplication::primaryScreen()
                            ->grabWindow(static_cast<WId>(std::stoul(window)))
                            .toImage()
                            .convertToFormat(QImage::Format_RGB32);
    // Fatal, because the loops below index rows counted from the bottom edge and a failed grab
    // gives an empty image.
    ASSERT_EQ(shot.size(), QSize(640, 360));
    // The colour comes from this test's own palette, so the program has to run with the same one.
    // Both sides are opaque RGB values and can be compared whole.
    const QRgb bar = QApplication::palette().color(QPalette::Window).rgb();
    int barPixels = 0, textPixels = 0;
    for (int x = 0; x < shot.width(); ++x) {
        barPixels += shot.pixel(x, shot.height() - 3) == bar;
        // In a 360 pixel high window these are rows 344 to 355, above row 357 where the bar's
        // plain background is counted; a grey below 100 counts as text.
        for (int y = shot.height() - 16; y < shot.height() - 4; ++y)
            textPixels += qGray(shot.pixel(x, y)) < 100;
    }
    // More than 480 of the 640 columns must match, which leaves room for something else on that
    // row.
    EXPECT_GT(barPixels, shot.width() * 3 / 4) << "no status bar along the bottom";
    EXPECT_GT(textPixels, 50) << "the status bar shows no text";

    ASSERT_TRUE(program.waitForFinished(120000)) << "the flight did not end";
    // Picks up what was printed after WaitForOutput last read, since the leg names are looked up
    // in the whole output below.
    out += program.readAllStandardOutput();
    EXPECT_EQ(program.exitCode(), 0) << out.toStdString();
    EXPECT_EQ(program.readAllStandardError().toStdString(), "");
    QFile file(json);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QJsonObject doc = QJsonDocument::fromJson(file.readAll()).object();
    EXPECT_EQ(doc["mode"].toString(), "window");
    EXPECT_TRUE(doc["complete"].toBool());
    EXPECT_EQ(doc["width"].toInt(), 640);
    EXPECT_EQ(doc["height"].toInt(), 360);
    const QJsonArray legs = doc["legs"].toArray();
    EXPECT_EQ(legs.size(), doc["legs_planned"].toInt());
    for (const auto& leg : legs) {
        EXPECT_EQ(leg.toObject()["frames"].toInt(), 12);
        EXPECT_GT(leg.toObject()["mean_fps"].toDouble(), 0);
        // Ties the two reports together: each leg in the JSON must also be printed under the same
        // "from -> to" name.
        const std::string name =
            (leg.toObject()["from"].toString() + " -> " + leg.toObject()["to"].toString()).toStdString();
        EXPECT_NE(out.toStdString().find(name), std::string::npos) << name << " missing from\n" << out.toStdString();
    }
}

TEST(BenchmarkWindow, EscapeStopsTheFlightWithTheLegsDoneSoFar)
{
    QProcess program;
    program.start(STREETSCENE_EXE, {"--benchmark", "--benchmark-frames", "25"});
    ASSERT_TRUE(program.waitForStarted(5000));
    // The key press further down names no window and goes to whichever has the focus, so the form
    // must have it first.
    ASSERT_FALSE(WaitForFocusedForm(program.processId()).empty());
    QByteArray out;
    ASSERT_TRUE(WaitForOutput(program, out, "leg 1/", 60000)) << out.toStdString();
    ASSERT_EQ(std::system("xdotool key Escape"), 0);
    ASSERT_TRUE(program.waitForFinished(10000)) << "Escape did not stop the flight";
    out += program.readAllStandardOutput();
    EXPECT_EQ(program.exitCode(), 1) << out.toStdString();
    EXPECT_EQ(program.readAllStandardError().toStdString(), "");

    // As many legs in the table as finished, and fewer than the whole flight.
    const std::string text = out.toStdString();
    int done = 0;
    // Stepping one past each match keeps find from returning the same one again.
    for (size_t at = 0; (at = text.find(" done: ", at)) != std::string::npos; ++at)
        ++done;
    ASSERT_GE(done, 1);
    const size_t header = text.find("streetscene benchmark, window");
    ASSERT_NE(header, std::string::npos) << text;
    int planned = 0, listed = 0;
    // The starred fields are matched but neither stored nor counted, so 2 means both leg counts
    // were read: "640x360: 3 of 8 legs" gives listed 3 and planned 8.
    ASSERT_EQ(
        std::sscanf(text.c_str() + header, "streetscene benchmark, window, %*dx%*d: %d of %d legs", &listed, &planned),
        2)
        << text;
    EXPECT_EQ(listed, done);
    // Without this, a flight that ran to its end before the key arrived could pass for a stopped
    // one.
    EXPECT_LT(listed, planned);
    EXPECT_NE(text.find("(stopped early)"), std::string::npos) << text;
}

}  // namespace
