// SPDX-License-Identifier: MIT
// The snapshot command run as a process with no display: its picture equals,
// pixel for pixel, the frame the headless fixture renders after setting the
// same state on the records directly; and every bad input is refused with
// its reason, a non-zero status and no file left behind.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <QImage>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "commands/ProgramState.h"
#include "lighting/LightRig.h"
#include "offscreen/headless/HeadlessGL.h"
#include "scene/Frame.h"
#include "scene/TileVisibility.h"
#include "tests/cli/RunProgram.h"

namespace {

constexpr int kWidth = 320, kHeight = 180;
const std::string kSize = "320x180";

// What the window shows after start, set on the records by hand: creation,
// the lamps lit by the first activation, then the case's own change. Each
// frame gets a fresh context, as the snapshot does: on llvmpipe, frames drawn
// after others in one context may differ on a few pixels where coplanar
// faces meet (immediate-mode batches split where earlier frames left off).
std::vector<unsigned char> FixtureFrame(const std::function<void(TCamera&)>& change)
{
    HeadlessGL gl(kWidth, kHeight);
    EXPECT_TRUE(gl.ok()) << gl.error();
    if (!gl.ok())
        return {};
    ResetProgramState();
    SetCreationGLState();
    SetPolygonAndLineSmoothing(false);
    ToggleLamps();
    TCamera camera = kStartCamera;
    change(camera);
    EXPECT_EQ(RenderFrame(gl.width(), gl.height(), camera), TFrameOutcome::Drawn);
    glFinish();
    std::vector<unsigned char> rgb = gl.readPixels();
    ReleaseQuadric();
    return rgb;
}

// The PNG's pixels in the fixture's order (bottom row first, RGB).
std::vector<unsigned char> PictureRows(const std::string& path)
{
    QImage image(QString::fromStdString(path));
    if (image.isNull())
        return {};
    image = image.convertToFormat(QImage::Format_RGB888);
    std::vector<unsigned char> rgb;
    for (int y = image.height() - 1; y >= 0; --y) {
        const uchar* line = image.constScanLine(y);
        rgb.insert(rgb.end(), line, line + static_cast<ptrdiff_t>(image.width()) * 3);
    }
    return rgb;
}

size_t DifferingPixels(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b)
{
    size_t n = 0;
    for (size_t i = 0; i + 2 < a.size() && i + 2 < b.size(); i += 3)
        n += a[i] != b[i] || a[i + 1] != b[i + 1] || a[i + 2] != b[i + 2];
    return n;
}

struct StateCase {
    std::vector<std::string> args;
    std::function<void(TCamera&)> change;  // the same state, set directly
};

TEST(Snapshot, EachOptionGivesTheFrameOfItsStatePixelForPixel)
{
    const StateCase cases[] = {
        {{}, [](TCamera&) {}},
        {{"--view", "2"}, [](TCamera& c) { c.CenterX = c.EyeX + 3, c.CenterZ = c.EyeZ; }},
        {{"--view", "3"}, [](TCamera& c) { c.CenterX = c.EyeX, c.CenterZ = c.EyeZ + 3; }},
        {{"--view", "R"}, [](TCamera& c) { c.CenterX = 0, c.CenterY = 0; }},
        {{"--lamps", "off"}, [](TCamera&) { ToggleLamps(); }},
        {{"--sun", "2"}, [](TCamera&) { LightRig.SunIntensity = 128; }},
        {{"--sun", "-1"}, [](TCamera&) { LightRig.SunIntensity = 16; }},
        {{"--hide", "buildings,kiosk"}, [](TCamera&) { SceneToggles.ShowBuildings = SceneToggles.ShowKiosk = 0; }},
        {{"--hide", "grass,road"}, [](TCamera&) { SceneToggles.ShowGrass = SceneToggles.ShowRoad = 0; }},
        {{"--smooth"},
         [](TCamera&) {
             for (GLenum cap : {GL_POLYGON_SMOOTH, GL_LINE_SMOOTH})
                 glEnable(cap);
         }},
    };
    TTempFolder folder;
    const std::vector<unsigned char> start = FixtureFrame(cases[0].change);
    for (const StateCase& c : cases) {
        std::string name = "start view";
        for (const std::string& a : c.args)
            name += " " + a;
        SCOPED_TRACE(name);
        const std::string file = folder.path() + "/picture.png";
        std::vector<std::string> args = {"--snapshot", file, "--size", kSize};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const TProgramRun run = RunProgram(args);
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(run.out, "");
        const std::vector<unsigned char> picture = PictureRows(file);
        const std::vector<unsigned char> expected = FixtureFrame(c.change);
        ASSERT_EQ(picture.size(), expected.size()) << "not a " << kSize << " picture";
        EXPECT_EQ(DifferingPixels(picture, expected), 0u);
        // Every case but the start view changes the picture: it is not the default.
        if (!c.args.empty()) {
            EXPECT_GT(DifferingPixels(picture, start), 100u);
        }
        EXPECT_EQ(folder.Entries(), std::vector<std::string>{"picture.png"}) << "a temporary file was left";
    }
}

// --literal draws every tile as written: the same picture as the frame with
// nothing left out, and as the plain snapshot.
TEST(Snapshot, LiteralGivesThePictureOfEveryTileDrawn)
{
    const std::vector<unsigned char> everyTile = FixtureFrame([](TCamera&) { TileSkipping.On = false; });
    TileSkipping.On = true;
    TTempFolder folder;
    for (const bool literal : {true, false}) {
        SCOPED_TRACE(literal ? "--literal" : "plain");
        const std::string file = folder.path() + "/picture.png";
        std::vector<std::string> args = {"--snapshot", file, "--size", kSize};
        if (literal)
            args.push_back("--literal");
        const TProgramRun run = RunProgram(args);
        ASSERT_EQ(run.status, 0) << run.err;
        const std::vector<unsigned char> picture = PictureRows(file);
        ASSERT_EQ(picture.size(), everyTile.size());
        EXPECT_EQ(DifferingPixels(picture, everyTile), 0u);
    }
}

// Where no thread can be started (the process limit reached), the frame
// builds its cover on its own thread and gives the same picture. llvmpipe
// then rasterizes on that thread too.
TEST(Snapshot, WithoutThreadsToBeHadThePictureIsTheSame)
{
    if (STREETSCENE_SANITIZED)
        GTEST_SKIP() << "a sanitizer's runtime must be the first library loaded";
    const std::vector<unsigned char> everyTile = FixtureFrame([](TCamera&) { TileSkipping.On = false; });
    TileSkipping.On = true;
    TTempFolder folder;
    const std::string file = folder.path() + "/picture.png";
    const TProgramRun run = RunProgram({"--snapshot", file, "--size", kSize},
                                       {std::string("LD_PRELOAD=") + NO_NEW_THREADS_LIB, "LP_NUM_THREADS=0"});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<unsigned char> picture = PictureRows(file);
    ASSERT_EQ(picture.size(), everyTile.size());
    EXPECT_EQ(DifferingPixels(picture, everyTile), 0u);
}

TEST(Snapshot, TheDefaultSizeIsFullHd)
{
    TTempFolder folder;
    const std::string file = folder.path() + "/start.png";
    const TProgramRun run = RunProgram({"--snapshot", file});
    ASSERT_EQ(run.status, 0) << run.err;
    const QImage image(QString::fromStdString(file));
    EXPECT_EQ(image.width(), 1920);
    EXPECT_EQ(image.height(), 1080);
}

TEST(Snapshot, BadInputIsRefusedAndLeavesNoFile)
{
    TTempFolder folder;
    const std::string file = folder.path() + "/picture.png";
    const struct {
        std::vector<std::string> args;
        std::string reason;  // in the first line of standard error
    } cases[] = {
        {{"--size", "0x0"}, "invalid size '0x0'"},       {{"--size", "-320x180"}, "invalid size '-320x180'"},
        {{"--size", "320"}, "invalid size '320'"},       {{"--size", "320x180x2"}, "invalid size '320x180x2'"},
        {{"--size", "1000000x10"}, "is larger than"},    {{"--size", "10x1000000"}, "is larger than"},
        {{"--view", "5"}, "invalid view '5'"},           {{"--hide", "trees"}, "invalid group 'trees'"},
        {{"--hide", "road,sky"}, "invalid group 'sky'"}, {{"--lamps", "dim"}, "invalid lamps setting 'dim'"},
        {{"--sun", "lots"}, "invalid sun steps 'lots'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reason);
        std::vector<std::string> args = {"--snapshot", file, "--size", kSize};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const TProgramRun run = RunProgram(args);
        EXPECT_NE(run.status, 0);
        EXPECT_EQ(run.err.rfind("streetscene: ", 0), 0u) << run.err;
        EXPECT_NE(run.err.substr(0, run.err.find('\n')).find(c.reason), std::string::npos) << run.err;
        EXPECT_EQ(folder.Entries(), std::vector<std::string>{});
    }
}

TEST(Snapshot, AFolderThatCannotTakeTheFileIsRefused)
{
    TTempFolder folder;
    std::ofstream(folder.path() + "/plain-file") << "x";
    const struct {
        std::string file;
        std::string reason;
    } cases[] = {
        {folder.path() + "/missing/picture.png", "the folder '" + folder.path() + "/missing' does not exist"},
        {folder.path() + "/plain-file/picture.png", "is not a folder"},
        // Not even root may create files here.
        {"/proc/streetscene-picture.png", "cannot write '/proc/streetscene-picture.png'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const TProgramRun run = RunProgram({"--snapshot", c.file, "--size", kSize});
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(run.err.find(c.reason), std::string::npos) << run.err;
        EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << "one line expected: " << run.err;
        EXPECT_EQ(folder.Entries(), std::vector<std::string>{"plain-file"});
    }
    EXPECT_FALSE(std::ifstream("/proc/streetscene-picture.png").good());
}

TEST(Snapshot, AFailedRunLeavesAnExistingFileAsItWas)
{
    TTempFolder folder;
    const std::string file = folder.path() + "/picture.png";
    std::ofstream(file) << "earlier picture";
    const TProgramRun run = RunProgram({"--snapshot", file, "--size", "100000x100000"});
    EXPECT_EQ(run.status, 1);
    std::ifstream in(file);
    std::string content;
    std::getline(in, content);
    EXPECT_EQ(content, "earlier picture");
    EXPECT_EQ(folder.Entries(), std::vector<std::string>{"picture.png"});
}

TEST(Snapshot, WithoutMesasEGLItSaysWhatIsMissing)
{
    TTempFolder folder;
    const std::string file = folder.path() + "/picture.png";
    // libglvnd then finds no EGL vendor library at all.
    const TProgramRun run =
        RunProgram({"--snapshot", file, "--size", kSize}, {"__EGL_VENDOR_LIBRARY_FILENAMES=/nonexistent.json"});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("streetscene: cannot render the snapshot: "), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("libegl-mesa0"), std::string::npos) << run.err;
    EXPECT_EQ(folder.Entries(), std::vector<std::string>{});
}

}  // namespace
