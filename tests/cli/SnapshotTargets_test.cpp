// SPDX-License-Identifier: MIT
// Where the snapshot goes: a name that holds anything but a regular file (a
// FIFO, a device, a socket, a folder, a symbolic link) is refused and left
// exactly as it was; the name's suffix chooses the format, an unknown or
// missing one is a usage error; "-" is standard output.
#include <gtest/gtest.h>

#include <QImage>

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "tests/cli/RunProgram.h"

namespace {

// Two tests below check the decoded picture against QSize(64, 36), so this text and those numbers
// must change together.
const std::string kSize = "64x36";

// Uses lstat, not stat, so a symbolic link is described itself and not what it points to. When the
// call fails, the test is marked failed and the zeroed struct is returned; its mode 0 matches none
// of the S_IS* checks, so callers fail too.
struct stat Lstat(const std::string& path)
{
    // The `struct` keyword is needed because the function stat hides the type of the same name.
    struct stat st {};
    EXPECT_EQ(lstat(path.c_str(), &st), 0) << path << ": " << std::strerror(errno);
    return st;
}

// A target set up in the folder, what the refusal names, and how to see that
// the target is still what it was.
struct SpecialTarget {
    const char* name;
    std::function<bool(const std::string& path, const TTempFolder& folder)> make;  // false: skip
    // Compared as part of the whole error line, so it must match the program's wording exactly.
    // The two link cases also get their extra hint by equality with this text.
    std::string reason;
    std::function<void(const std::string& path, const TTempFolder& folder)> unchanged;
};

TEST(SnapshotTargets, WhatIsNotARegularFileIsRefusedAndLeftAsItWas)
{
    // Shared by reference with the socket case, which opens it; the loop closes it after that
    // case's checks. -1 means no socket is open.
    int socketFd = -1;
    const SpecialTarget cases[] = {
        {"FIFO", [](const std::string& p, const TTempFolder&) { return mkfifo(p.c_str(), 0600) == 0; }, "it is a FIFO",
         [](const std::string& p, const TTempFolder&) { EXPECT_TRUE(S_ISFIFO(Lstat(p).st_mode)); }},
        {"character device",
         [](const std::string& p, const TTempFolder&) {
             // The numbers of /dev/null: harmless even if something wrote to it.
             if (mknod(p.c_str(), S_IFCHR | 0600, makedev(1, 3)) == 0)
                 return true;
             // GTEST_SKIP would give up the whole test, so the line is printed by hand and only
             // this case is passed over.
             std::printf("[  SKIPPED ] character device: mknod needs root (%s)\n", std::strerror(errno));
             return false;
         },
         "it is a character device",
         [](const std::string& p, const TTempFolder&) {
             const struct stat st = Lstat(p);
             EXPECT_TRUE(S_ISCHR(st.st_mode));
             // The type alone would not show a node replaced by one for another device, so the
             // device number is compared too.
             EXPECT_EQ(st.st_rdev, makedev(1, 3));
         }},
        {"socket",
         [&](const std::string& p, const TTempFolder&) {
             socketFd = socket(AF_UNIX, SOCK_STREAM, 0);
             sockaddr_un address{};
             address.sun_family = AF_UNIX;
             // Copies at most one byte less than the array holds; the zeroed address keeps the
             // last byte as the terminator. It is bind, below, that creates the name in the
             // folder.
             std::strncpy(address.sun_path, p.c_str(), sizeof address.sun_path - 1);
             return socketFd >= 0 && bind(socketFd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
         },
         "it is a socket", [](const std::string& p, const TTempFolder&) { EXPECT_TRUE(S_ISSOCK(Lstat(p).st_mode)); }},
        {"folder",
         [](const std::string& p, const TTempFolder&) {
             // The temporary stream is destroyed at the end of this statement, so the file is
             // closed before the program runs. The file gives the folder a content whose loss the
             // check can notice.
             return mkdir(p.c_str(), 0700) == 0 && bool(std::ofstream(p + "/inside") << "kept");
         },
         "it is a folder",
         [](const std::string& p, const TTempFolder&) {
             EXPECT_TRUE(S_ISDIR(Lstat(p).st_mode));
             EXPECT_EQ(ReadAll(p + "/inside"), "kept");
         }},
        {"symbolic link to a file",
         [](const std::string& p, const TTempFolder& f) {
             // The link below holds a relative name, which is resolved from the link's own folder,
             // so this file has to lie beside it.
             std::ofstream(f.path() + "/real.png") << "earlier picture";
             return symlink("real.png", p.c_str()) == 0;
         },
         "it is a symbolic link",
         [](const std::string& p, const TTempFolder& f) {
             EXPECT_TRUE(S_ISLNK(Lstat(p).st_mode));
             // read_symlink gives the text stored in the link, so a link that was made anew with
             // another path to the same file would fail here.
             EXPECT_EQ(std::filesystem::read_symlink(p), "real.png");
             EXPECT_EQ(ReadAll(f.path() + "/real.png"), "earlier picture");
         }},
        {"dangling symbolic link",
         [](const std::string& p, const TTempFolder&) { return symlink("nowhere.png", p.c_str()) == 0; },
         "it is a symbolic link",
         [](const std::string& p, const TTempFolder& f) {
             EXPECT_TRUE(S_ISLNK(Lstat(p).st_mode));
             // Opening the link for writing with permission to create would make this file, even
             // if the link itself stayed as it was.
             EXPECT_FALSE(std::filesystem::exists(f.path() + "/nowhere.png")) << "the link was followed";
         }},
    };
    for (const SpecialTarget& c : cases) {
        SCOPED_TRACE(c.name);
        TTempFolder folder;
        const std::string target = folder.path() + "/target.png";
        if (!c.make(target, folder))
            continue;
        // Listed after the set-up, which may add more than the target: the link to a file leaves
        // both real.png and target.png.
        const std::vector<std::string> before = folder.Entries();
        const TProgramRun run = RunProgram({"--snapshot", target, "--size", kSize});
        // The name ends in .png, so the command line is valid and the status is 1; a bad suffix
        // gives 2 in the usage test below.
        EXPECT_EQ(run.status, 1);
        // Equality, not a search: standard error must hold this one line and nothing else.
        EXPECT_EQ(run.err, "streetscene: cannot write '" + target + "': " + c.reason +
                               (c.reason == "it is a symbolic link" ? " (name the file it points to instead)" : "") +
                               "\n");
        EXPECT_EQ(run.out, "");
        c.unchanged(target, folder);
        EXPECT_EQ(folder.Entries(), before) << "a file was added or removed";
        // Closed only after the checks, and set back to -1 so that the following cases do not
        // close the same number again.
        if (socketFd >= 0)
            close(socketFd), socketFd = -1;
    }
}

TEST(SnapshotTargets, AnExistingRegularFileIsReplaced)
{
    TTempFolder folder;
    const std::string file = folder.path() + "/picture.png";
    std::ofstream(file) << "earlier picture";
    const TProgramRun run = RunProgram({"--snapshot", file, "--size", kSize});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(S_ISREG(Lstat(file).st_mode));
    // The earlier text is no picture and would load as a null image, so the right size shows that
    // the content was replaced.
    EXPECT_EQ(QImage(QString::fromStdString(file)).size(), QSize(64, 36));
    EXPECT_EQ(folder.Entries(), std::vector<std::string>{"picture.png"});
}

// The format is found from the bytes, not from a file name. Bytes that cannot be decoded give a
// null image, which stays null through the conversion and fails the callers' size checks. RGB888
// puts every format into the same three bytes a pixel.
QImage Picture(const std::string& bytes)
{
    return QImage::fromData(reinterpret_cast<const uchar*>(bytes.data()), static_cast<int>(bytes.size()))
        .convertToFormat(QImage::Format_RGB888);
}

// The mean difference of the colour channels of two pictures.
double MeanDifference(const QImage& a, const QImage& b)
{
    double sum = 0;
    // Walks the size of `a` only, so both pictures must have the same size and three bytes a
    // pixel. Rows are fetched one by one because QImage pads them to four bytes.
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width() * 3; ++x)
            sum += std::abs(a.constScanLine(y)[x] - b.constScanLine(y)[x]);
    // For 64x36 this divides by 64 * 3 * 36 = 6912 channels: a sum of 13824 gives a mean of 2. An
    // empty picture would divide by zero.
    return sum / (a.width() * 3.0 * a.height());
}

TEST(SnapshotTargets, TheSuffixChoosesTheFormat)
{
    TTempFolder folder;
    const std::string reference = folder.path() + "/reference.png";
    ASSERT_EQ(RunProgram({"--snapshot", reference, "--size", kSize}).status, 0);
    const QImage expected = Picture(ReadAll(reference));
    ASSERT_EQ(expected.size(), QSize(64, 36));
    // Case does not matter in a suffix, and the last one decides: old.png.bmp has to begin with
    // BM.
    const struct {
        const char* name;
        std::string magic;  // the format's first bytes
        double tolerance;   // JPEG alone loses detail
    } cases[] = {
        {"picture.png", "\x89PNG\r\n\x1a\n", 0},
        {"PICTURE.PNG", "\x89PNG\r\n\x1a\n", 0},
        {"picture.jpg", "\xff\xd8\xff", 8},
        {"picture.jpeg", "\xff\xd8\xff", 8},
        {"picture.JPG", "\xff\xd8\xff", 8},
        {"picture.bmp", "BM", 0},
        {"picture.ppm", "P6", 0},
        {"old.png.bmp", "BM", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = folder.path() + "/" + c.name;
        const TProgramRun run = RunProgram({"--snapshot", file, "--size", kSize});
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.err, "");
        const std::string bytes = ReadAll(file);
        // Picture() decodes any of these formats whatever the name says, so only this check
        // catches a PNG written under a .bmp name.
        EXPECT_EQ(bytes.substr(0, c.magic.size()), c.magic);
        const QImage picture = Picture(bytes);
        // Must stop the case here: MeanDifference reads both pictures by the size of the first.
        ASSERT_EQ(picture.size(), expected.size());
        EXPECT_LE(MeanDifference(picture, expected), c.tolerance);
        // Removed so that the listing after the loop can expect the reference alone.
        std::filesystem::remove(file);
    }
    EXPECT_EQ(folder.Entries(), std::vector<std::string>{"reference.png"}) << "a temporary file was left";
}

TEST(SnapshotTargets, AnUnknownOrMissingSuffixIsAUsageError)
{
    TTempFolder folder;
    // Among these, .png has nothing before its suffix, picture.png.txt has an accepted suffix that
    // is not the last, and shots.png/ ends in a slash.
    for (const char* name :
         {"picture.gif", "picture", "picture.", ".png", "picture.png.txt", "picture.tiff", "shots.png/"}) {
        SCOPED_TRACE(name);
        const std::string file = folder.path() + "/" + name;
        const TProgramRun run = RunProgram({"--snapshot", file, "--size", kSize});
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.err, "streetscene: --snapshot: cannot tell the picture format of '" + file +
                               "': the name must end in .png, .jpg, .jpeg, .bmp or .ppm, or be - for standard "
                               "output.\nTry 'streetscene --help' for more information.\n");
        EXPECT_EQ(folder.Entries(), std::vector<std::string>{});
    }
}

TEST(SnapshotTargets, ADashWritesThePngToStandardOutput)
{
    TTempFolder folder;
    const std::string reference = folder.path() + "/reference.png";
    ASSERT_EQ(RunProgram({"--snapshot", reference, "--size", kSize}).status, 0);
    // A file of this name may already lie in the working directory; its presence after the runs
    // would then prove nothing, so the check is left out.
    const bool dashExisted = std::filesystem::exists("-");
    // The option's value is given once as a separate argument and once after an equals sign. The
    // first element names its type so that the braces of the second can be converted to it.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--snapshot", "-", "--size", kSize}, {"--snapshot=-", "--size", kSize}}) {
        SCOPED_TRACE(args[0]);
        const TProgramRun run = RunProgram(args);
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(run.out.substr(0, 8), "\x89PNG\r\n\x1a\n");
        // Compares every byte, so two runs must draw and encode alike, and nothing else may be
        // printed to standard output.
        EXPECT_EQ(run.out, ReadAll(reference)) << "not the same picture as written to a file";
    }
    if (!dashExisted) {
        EXPECT_FALSE(std::filesystem::exists("-")) << "a file named - was made";
    }
    EXPECT_EQ(folder.Entries(), std::vector<std::string>{"reference.png"});
}

TEST(SnapshotTargets, ADashIsRefusedWhenStandardOutputIsATerminal)
{
    // The test holds the master side and the program writes to the other one. O_NOCTTY keeps the
    // terminal from becoming the test's controlling terminal.
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0) << "no pseudo-terminal: " << std::strerror(errno);
    // Access has to be granted and the lock released before the other side can be opened.
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);
    // ptsname returns a buffer that a later call may overwrite, so the name is copied at once.
    const std::string terminal = ptsname(master);
    TRunSetup toTerminal;
    toTerminal.stdoutFile = terminal;
    const TProgramRun run = RunProgram({"--snapshot", "-", "--size", kSize}, {}, toTerminal);
    // What reached the terminal, without waiting for more.
    std::string shown;
    char buffer[4096];
    // With no data waiting, a blocking read could hang the test; now it returns -1 and ends the
    // loop.
    ASSERT_EQ(fcntl(master, F_SETFL, O_NONBLOCK), 0);
    for (ssize_t n; (n = read(master, buffer, sizeof buffer)) > 0;)
        shown.append(buffer, static_cast<size_t>(n));
    close(master);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "streetscene: will not write the picture to a terminal; redirect standard output to a file "
                       "or a program\n");
    EXPECT_TRUE(shown.empty()) << shown.size() << " bytes reached the terminal";
}

// A signal while the picture is made ends the program by that signal and
// leaves no temporary file and no partial picture (had the picture been
// renamed into place already, it stands complete). A large picture takes long
// enough that the later signals land while it is made. Where the file system
// gives unnamed temporary files (tmpfs, ext4), a killed program leaves none
// anyway; the holding itself is tested in tests/pure/HeldSignals_test.cpp.
TEST(SnapshotTargets, ASignalWhileThePictureIsMadeLeavesNothingBehind)
{
    // Counts the runs, of the nine, that their signal really ended; the check after the loops
    // needs at least one.
    int endedBySignal = 0;
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        for (const int afterMs : {150, 400, 800}) {
            SCOPED_TRACE(std::to_string(signal) + " after " + std::to_string(afterMs) + " ms");
            TTempFolder folder;
            const std::string file = folder.path() + "/big.png";
            TRunSetup signalled;
            signalled.signalAfterMs = afterMs;
            signalled.signal = signal;
            const TProgramRun run = RunProgram({"--snapshot", file, "--size", "4096x4096"}, {}, signalled);
            // SIGTERM is 15, so a run it ended reports 143; SIGINT gives 130 and SIGHUP 129.
            if (run.status == 128 + signal) {
                ++endedBySignal;
                // Nothing, or (a signal during the rename or the exit) the whole picture.
                const std::vector<std::string> left = folder.Entries();
                if (!left.empty()) {
                    EXPECT_EQ(left, std::vector<std::string>{"big.png"});
                    // A file that cannot be decoded loads as a null image of size 0x0 and fails
                    // here.
                    EXPECT_TRUE(QImage(QString::fromStdString(file)).size() == QSize(4096, 4096))
                        << "a partial picture";
                }
            } else {
                // Reached when the picture was finished before the signal; any other exit is a
                // failure, shown with the program's own message.
                EXPECT_EQ(run.status, 0) << run.err;
                EXPECT_EQ(folder.Entries(), std::vector<std::string>{"big.png"});
                EXPECT_EQ(ReadAll(file).substr(0, 8), "\x89PNG\r\n\x1a\n");
            }
        }
    }
    // Without this the test would pass on a machine so fast that no signal ever interrupted a run.
    EXPECT_GT(endedBySignal, 0) << "every picture was finished before its signal came";
}

}  // namespace
