// SPDX-License-Identifier: MIT
// The benchmark command offscreen, run as a process with no display: a short
// flight prints a line per leg and the table, writes JSON holding the same
// figures and a plot of the asked size; combinations that make no sense are
// usage errors.
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/cli/RunProgram.h"

namespace {

// Splits at each newline and drops it; a final newline adds no empty entry, so "a\nb\n" gives
// {"a", "b"}. Empty lines in between are kept, so index i stays the output's line i, which the leg
// check below relies on.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

QString Fixed2(double value)
{
    return QString::number(value, 'f', 2);
}

TEST(BenchmarkCommand, OffscreenFlightPrintsEveryLegAndWritesTheSameFiguresAsJsonAndAPlot)
{
    TTempFolder folder;
    const std::string json = folder.path() + "/run.json", plot = folder.path() + "/run.png";
    const TProgramRun run =
        RunProgram({"--benchmark", "--offscreen", "--size", "160x90", "--benchmark-frames", "3", "--benchmark-json",
                    json, "--benchmark-plot", plot, "--benchmark-plot-size", "400x300"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");

    QFile file(QString::fromStdString(json));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QJsonParseError error;
    // A parse failure yields an empty object here; the assert on the next line then stops the test
    // before any field is read.
    const QJsonObject doc = QJsonDocument::fromJson(file.readAll(), &error).object();
    ASSERT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();
    EXPECT_EQ(doc["mode"].toString(), "offscreen");
    EXPECT_TRUE(doc["complete"].toBool());
    EXPECT_EQ(doc["width"].toInt(), 160);
    EXPECT_EQ(doc["height"].toInt(), 90);
    EXPECT_FALSE(doc["gl_renderer"].toString().isEmpty());
    EXPECT_GT(doc["cpu_threads"].toInt(), 0);

    const QJsonArray legs = doc["legs"].toArray();
    // Fatal on a mismatch, because the number of legs is used below both as the count of progress
    // lines and as the offset where the search for table rows starts.
    ASSERT_EQ(legs.size(), doc["legs_planned"].toInt());
    ASSERT_GE(legs.size(), 2);
    const std::vector<std::string> out = Lines(run.out);
    double totalMs = 0;
    int totalFrames = 0;
    for (int i = 0; i < legs.size(); ++i) {
        const QJsonObject leg = legs[i].toObject();
        const std::string name = (leg["from"].toString() + " -> " + leg["to"].toString()).toStdString();
        SCOPED_TRACE(name);
        const QJsonArray ms = leg["frame_ms"].toArray();
        ASSERT_EQ(ms.size(), 3);
        ASSERT_EQ(leg["frames"].toInt(), 3);
        // The starting values lie outside any expected frame time in milliseconds, so the first
        // frame replaces both.
        double sum = 0, low = 1e9, high = 0;
        for (const auto& v : ms) {
            EXPECT_GT(v.toDouble(), 0);
            sum += v.toDouble();
            low = std::min(low, v.toDouble());
            high = std::max(high, v.toDouble());
        }
        totalMs += sum;
        totalFrames += 3;
        // Figures consistent with the frame times. JSON rounds the times to
        // 0.001 ms and the figures to 0.01, so the two may differ by half of each.
        constexpr double kRounding = 0.005 + 0.0005 + 1e-9;
        // Three frames in `sum` ms are 3000 / sum frames per second: times of 10, 10 and 20 ms
        // give 75, with a tolerance of 0.01 + 0.075. The fixed part allows for the rounded figure,
        // the relative part for the rounded times, whose error of 0.0005 ms a frame stays below a
        // thousandth while frames average over 0.5 ms.
        EXPECT_NEAR(leg["mean_fps"].toDouble(), 3000 / sum, 0.01 + 3000 / sum * 1e-3);
        EXPECT_GE(leg["median_ms"].toDouble(), low - kRounding);
        EXPECT_LE(leg["median_ms"].toDouble(), high + kRounding);
        // With only three frames the 99th percentile has to be the slowest one: 0.99 * 3 = 2.97,
        // which rounds up to rank 3.
        EXPECT_NEAR(leg["p99_ms"].toDouble(), high, kRounding);

        // The progress line as the leg finished, and the table's row with the same numbers.
        const std::string progress =
            "leg " + std::to_string(i + 1) + "/" + std::to_string(legs.size()) + " done: " + name;
        // rfind with position 0 can match only at the start, so this is a prefix test and the rest
        // of the line is free. The progress lines must be the first lines of standard output, in
        // leg order; at() throws if there are too few.
        EXPECT_EQ(out.at(static_cast<size_t>(i)).rfind(progress, 0), 0u) << out.at(static_cast<size_t>(i));
        // The space after the number keeps leg 1 from matching the row of leg 10.
        const std::string rowStart = std::to_string(i + 1) + " ";
        const auto row = std::find_if(out.begin() + legs.size(), out.end(), [&](const std::string& l) {
            return l.rfind(rowStart, 0) == 0 && l.find(name) != std::string::npos;
        });
        ASSERT_NE(row, out.end()) << run.out;
        // The leading space keeps a figure from matching the tail of a longer one, as "7.50" would
        // in "17.50".
        for (const char* figure : {"median_ms", "p99_ms", "mean_fps"})
            EXPECT_NE(row->find(" " + Fixed2(leg[figure].toDouble()).toStdString()), std::string::npos)
                << figure << " in " << *row;
    }
    EXPECT_EQ(doc["frames"].toInt(), totalFrames);
    // The whole run's mean is all frames over all time, not the average of the legs' means: 3
    // frames in 30 ms and 3 in 60 ms give 6000 / 90 = 66.67, where averaging 100 and 50 would give
    // 75.
    EXPECT_NEAR(doc["mean_fps"].toDouble(), 1000 * totalFrames / totalMs, 0.01 + 1000 * totalFrames / totalMs * 1e-3);
    EXPECT_GT(doc["one_percent_low_fps"].toDouble(), 0);
    EXPECT_LE(doc["one_percent_low_fps"].toDouble(), doc["mean_fps"].toDouble());
    EXPECT_NE(run.out.find("whole run: " + std::to_string(totalFrames) + " frames, mean " +
                           Fixed2(doc["mean_fps"].toDouble()).toStdString() + " fps"),
              std::string::npos)
        << run.out;

    const QImage picture(QString::fromStdString(plot), "PNG");
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(picture.size(), QSize(400, 300));
    // Samples every third pixel each way, 134 x 100 points of the 400 x 300 picture. A blank plot
    // would give a single colour; more than three must turn up.
    std::set<QRgb> colours;
    for (int y = 0; y < picture.height(); y += 3)
        for (int x = 0; x < picture.width(); x += 3)
            colours.insert(picture.pixel(x, y));
    EXPECT_GT(colours.size(), 3u) << "the plot is blank";
}

// --literal draws every tile; without it the frames leave out tiles outside
// the view and of hidden faces, and the table and the JSON say how many.
TEST(BenchmarkCommand, TheTableSaysWhatTheFramesLeftOutAndLiteralLeavesOutNothing)
{
    // The plain case's text stops before the figures, which depend on the flight; the literal case
    // includes the newline, so nothing may follow on that line.
    const struct {
        std::vector<std::string> extra;
        bool literal;
        std::string line;
    } cases[] = {
        {{}, false, "tiles left out per frame: "},
        {{"--literal"}, true, "tiles left out: none, every tile drawn (--literal)\n"},
    };
    // Both runs write the same run.json. If the second run left the first one's file in place, its
    // "literal" field would still be false and the check would fail.
    TTempFolder folder;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.literal ? "--literal" : "plain");
        const std::string json = folder.path() + "/run.json";
        std::vector<std::string> args = {"--benchmark",        "--offscreen", "--size",           "160x90",
                                         "--benchmark-frames", "2",           "--benchmark-json", json};
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        const TProgramRun run = RunProgram(args);
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_NE(run.out.find(c.line), std::string::npos) << run.out;
        QFile file(QString::fromStdString(json));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QJsonObject doc = QJsonDocument::fromJson(file.readAll()).object();
        EXPECT_EQ(doc["literal"].toBool(), c.literal);
        // Only the key's presence is required, in both modes; unlike the two counts below, its
        // value is not checked.
        EXPECT_TRUE(doc.contains("occluded_tiles_per_frame"));
        if (c.literal) {
            EXPECT_EQ(doc["outside_tiles_per_frame"].toDouble(), 0);
            EXPECT_EQ(doc["hidden_tiles_per_frame"].toDouble(), 0);
        } else {
            EXPECT_GT(doc["outside_tiles_per_frame"].toDouble(), 0);
            EXPECT_GT(doc["hidden_tiles_per_frame"].toDouble(), 0);
        }
    }
}

TEST(BenchmarkCommand, CombinationsThatMakeNoSenseAreUsageErrors)
{
    // One pair names /tmp/run.png in two spellings, so the comparison has to be of resolved paths,
    // not of text. The plot width of 16385 is one above the limit.
    const struct {
        std::vector<std::string> args;
        std::string firstLine;
    } cases[] = {
        {{"--benchmark", "--snapshot", "/tmp/x.png"}, "streetscene: --snapshot and --benchmark cannot be combined."},
        {{"--offscreen"}, "streetscene: --offscreen applies only to --benchmark."},
        {{"--benchmark-json", "/tmp/x.json"}, "streetscene: --benchmark-json applies only to --benchmark."},
        {{"--snapshot", "/tmp/x.png", "--benchmark-plot", "/tmp/x.png"},
         "streetscene: --benchmark-plot applies only to --benchmark."},
        {{"--size", "640x480"}, "streetscene: --size applies only to --snapshot and --benchmark."},
        {{"--benchmark", "--view", "2"}, "streetscene: --view applies only to --snapshot."},
        {{"--benchmark", "--lamps", "off"}, "streetscene: --lamps applies only to --snapshot."},
        {{"--benchmark", "--benchmark-plot", "/tmp/x.jpg"},
         "streetscene: --benchmark-plot: the plot is a PNG picture; its file name ends in .png."},
        {{"--benchmark", "--benchmark-json", "-"}, "streetscene: --benchmark-json needs a file name."},
        {{"--benchmark", "--benchmark-json", "/tmp/run.png", "--benchmark-plot", "/tmp/../tmp/./run.png"},
         "streetscene: --benchmark-json and --benchmark-plot name the same file."},
        {{"--benchmark", "--benchmark-plot", "/tmp/x.png", "--benchmark-plot-size", "16385x300"},
         "streetscene: --benchmark-plot-size: at most 16384 pixels each way."},
        {{"--benchmark", "--benchmark-plot-size", "400x300"},
         "streetscene: --benchmark-plot-size applies only to --benchmark-plot."},
        {{"--benchmark", "--offscreen", "--size", "0x10"},
         "streetscene: --size: invalid size '0x10': expected WIDTHxHEIGHT in pixels, both above 0, as 1920x1080."},
        {{"--benchmark", "--benchmark-frames", "0"},
         "streetscene: --benchmark-frames: invalid frame count '0': expected a whole number from 1 to 100000."},
    };
    for (const auto& c : cases) {
        const TProgramRun run = RunProgram(c.args);
        // Status 2 marks a usage error, as against 1 for a result that cannot be written. Only the
        // first line of the message is compared, since a pointer to --help follows it.
        EXPECT_EQ(run.status, 2) << c.firstLine;
        EXPECT_EQ(run.err.substr(0, run.err.find('\n')), c.firstLine);
        EXPECT_EQ(run.out, "");
    }
    // The same file reached through a linked folder.
    TTempFolder folder;
    // Here a/run.png and b/run.png stay different even once dots are removed; only following the
    // link b shows they are one file. Neither exists yet, so the check cannot depend on finding
    // the file itself.
    std::filesystem::create_directory(folder.path() + "/a");
    std::filesystem::create_directory_symlink(folder.path() + "/a", folder.path() + "/b");
    const TProgramRun run = RunProgram({"--benchmark", "--offscreen", "--benchmark-json", folder.path() + "/a/run.png",
                                        "--benchmark-plot", folder.path() + "/b/run.png"});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err.substr(0, run.err.find('\n')),
              "streetscene: --benchmark-json and --benchmark-plot name the same file.");
}

TEST(BenchmarkCommand, AResultThatCannotBeWrittenIsRefusedBeforeTheFlightAndNothingIsReplaced)
{
    TTempFolder folder;
    const std::string fifo = folder.path() + "/fifo.json", link = folder.path() + "/link.png",
                      kept = folder.path() + "/kept.png";
    // Opening a FIFO for writing normally blocks until someone reads it, so the program has to
    // look at the file's type first or this run would hang.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // program runs.
    std::ofstream(kept) << "mine";
    ASSERT_EQ(symlink(kept.c_str(), link.c_str()), 0);
    const struct {
        std::string option, file, reason;
    } cases[] = {
        {"--benchmark-json", folder.path() + "/missing/run.json", "does not exist"},
        {"--benchmark-json", fifo, "it is a FIFO"},
        {"--benchmark-plot", link, "it is a symbolic link"},
    };
    for (const auto& c : cases) {
        const TProgramRun run =
            RunProgram({"--benchmark", "--offscreen", "--size", "64x36", "--benchmark-frames", "1", c.option, c.file});
        EXPECT_EQ(run.status, 1) << c.file;
        // Each finished leg prints a line, so empty output shows that the refusal came before any
        // leg was done.
        EXPECT_EQ(run.out, "") << "flew before finding " << c.file << " unusable";
        EXPECT_NE(run.err.find(c.reason), std::string::npos) << run.err;
    }
    struct stat st {};
    EXPECT_TRUE(stat(fifo.c_str(), &st) == 0 && S_ISFIFO(st.st_mode));
    // lstat looks at the link itself; stat would follow it to kept.png and report a regular file.
    EXPECT_TRUE(lstat(link.c_str(), &st) == 0 && S_ISLNK(st.st_mode));
    std::string contents;
    std::getline(std::ifstream(kept), contents);
    EXPECT_EQ(contents, "mine");
    // Entries() sorts, so the order is fixed. The exact list also shows that no folder "missing"
    // was made and no temporary file left behind.
    EXPECT_EQ(folder.Entries(), (std::vector<std::string>{"fifo.json", "kept.png", "link.png"}));
}

}  // namespace
