// SPDX-License-Identifier: MIT
// The private runtime directory: made when the variable is unset, never a
// directory that someone else could enter or that is not what it seems.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "offscreen/headless/RuntimeDir.h"

namespace {

namespace fs = std::filesystem;

// Runs EnsureRuntimeDir and RemoveRuntimeDir inside a scratch root under /tmp, which stands in for
// the system's own place for runtime directories. SetUp saves XDG_RUNTIME_DIR and unsets it. A
// test then prepares the entry at the standard path or sets the variable, makes the call, and
// checks the returned path, the variable and the mode on disk. TearDown puts the variable back,
// because the environment belongs to the whole process and outlives a test.
class RuntimeDirTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Copied at once, since a later setenv or unsetenv may invalidate the pointer. An unset
        // variable leaves saved_ empty, which stays distinct from one set to "".
        if (const char* old = std::getenv("XDG_RUNTIME_DIR"))
            saved_ = old;
        // mkdtemp writes the chosen name over the X's, so this must be a writable array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/runtime-dir-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root_ = pattern;
        unsetenv("XDG_RUNTIME_DIR");
    }
    void TearDown() override
    {
        fs::remove_all(root_);
        if (saved_)
            setenv("XDG_RUNTIME_DIR", saved_->c_str(), 1);
        else
            unsetenv("XDG_RUNTIME_DIR");
    }
    std::string Standard() const { return root_ + "/runtime-" + std::to_string(geteuid()); }
    // lstat reports on the entry itself, so a link shows its own mode and not its target's. The
    // mask drops the file type bits.
    static mode_t Mode(const std::string& path)
    {
        struct stat st {};
        EXPECT_EQ(lstat(path.c_str(), &st), 0) << path;
        return st.st_mode & 07777;
    }
    static std::string Env() { return std::getenv("XDG_RUNTIME_DIR") ? std::getenv("XDG_RUNTIME_DIR") : ""; }

    std::string root_;
    std::optional<std::string> saved_;
};

TEST_F(RuntimeDirTest, AnUnsetVariableGetsAPrivateDirectory)
{
    // Under this mask a mkdir with 0700 yields 0500, so the 0700 check below passes only if the
    // mode is set again after creation.
    const mode_t oldMask = umask(0277);  // takes the owner's write bit away from a new directory
    const std::string dir = EnsureRuntimeDir(root_);
    umask(oldMask);
    EXPECT_EQ(dir, Standard());
    EXPECT_EQ(Env(), dir);
    EXPECT_TRUE(fs::is_directory(dir));
    EXPECT_EQ(Mode(dir), 0700u);
}

// Only a fresh mkdtemp folder is the program's alone, to remove at exit;
// runtime-UID may be shared with other programs of the user's.
TEST_F(RuntimeDirTest, OnlyAFreshFolderIsTemporaryAndItIsRemovedWithItsContents)
{
    // Starts as the opposite of the expected answer, so the check also proves that the flag is
    // written.
    bool temporary = true;
    EXPECT_EQ(EnsureRuntimeDir(root_, &temporary), Standard());
    EXPECT_FALSE(temporary);

    // The first call set the variable; left in place, it would make the next call return "".
    unsetenv("XDG_RUNTIME_DIR");
    ASSERT_EQ(chmod(Standard().c_str(), 0777), 0);  // now unusable: a fresh one is made
    const std::string dir = EnsureRuntimeDir(root_, &temporary);
    EXPECT_TRUE(temporary);
    // Searching backwards from position 0 can match only there, which makes this a starts-with
    // test.
    ASSERT_EQ(dir.rfind(root_ + "/streetscene-runtime-", 0), 0u) << dir;
    // What the toolkit might leave there, and a link that must not be followed.
    std::FILE* f = std::fopen((dir + "/socket-stand-in").c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    const std::string outside = root_ + "/outside";
    ASSERT_EQ(mkdir(outside.c_str(), 0700), 0);
    fs::create_directory_symlink(outside, dir + "/link");
    std::fclose(std::fopen((outside + "/kept").c_str(), "w"));
    RemoveRuntimeDir(dir);
    EXPECT_FALSE(fs::exists(dir));
    EXPECT_TRUE(fs::exists(outside + "/kept")) << "the link was followed";
    EXPECT_TRUE(fs::is_directory(Standard()));

    setenv("XDG_RUNTIME_DIR", "/somewhere/else", 1);
    temporary = true;
    EXPECT_EQ(EnsureRuntimeDir(root_, &temporary), "");
    EXPECT_FALSE(temporary);
}

TEST_F(RuntimeDirTest, ASetVariableIsLeftAlone)
{
    setenv("XDG_RUNTIME_DIR", "/somewhere/else", 1);
    EXPECT_EQ(EnsureRuntimeDir(root_), "");
    EXPECT_EQ(Env(), "/somewhere/else");
    EXPECT_FALSE(fs::exists(Standard()));
}

TEST_F(RuntimeDirTest, AnExistingPrivateDirectoryIsReused)
{
    ASSERT_EQ(mkdir(Standard().c_str(), 0700), 0);
    // mkdir's mode is cut down by the umask, chmod's is not.
    ASSERT_EQ(chmod(Standard().c_str(), 0700), 0);
    EXPECT_EQ(EnsureRuntimeDir(root_), Standard());
}

TEST_F(RuntimeDirTest, OurReadableDirectoryIsMadePrivateAndReused)
{
    // None of these modes lets group or others write, which is what separates them from the
    // refused 0777 and 0720 in the next test.
    for (mode_t mode : {0755, 0500, 0711}) {
        fs::remove(Standard());
        unsetenv("XDG_RUNTIME_DIR");
        ASSERT_EQ(mkdir(Standard().c_str(), 0700), 0);
        ASSERT_EQ(chmod(Standard().c_str(), mode), 0);
        EXPECT_EQ(EnsureRuntimeDir(root_), Standard()) << std::oct << mode;
        EXPECT_EQ(Mode(Standard()), 0700u) << std::oct << mode;
    }
}

TEST_F(RuntimeDirTest, AWritableDirectoryOrALinkIsNeverUsed)
{
    const std::string elsewhere = root_ + "/elsewhere";
    ASSERT_EQ(mkdir(elsewhere.c_str(), 0700), 0);
    const std::function<void()> setups[] = {
        [&] {
            ASSERT_EQ(mkdir(Standard().c_str(), 0700), 0);
            ASSERT_EQ(chmod(Standard().c_str(), 0777), 0);
        },
        [&] {
            ASSERT_EQ(mkdir(Standard().c_str(), 0700), 0);
            ASSERT_EQ(chmod(Standard().c_str(), 0720), 0);
        },
        [&] { fs::create_directory_symlink(elsewhere, Standard()); },
        [&] {
            std::FILE* f = std::fopen(Standard().c_str(), "w");
            ASSERT_NE(f, nullptr);
            std::fclose(f);
        },
    };
    for (const auto& setup : setups) {
        // Clears the previous round's entry. For a link this removes the link and leaves elsewhere
        // in place.
        fs::remove(Standard());
        unsetenv("XDG_RUNTIME_DIR");
        setup();
        const std::string dir = EnsureRuntimeDir(root_);
        EXPECT_NE(dir, Standard());
        EXPECT_NE(dir, elsewhere);
        EXPECT_EQ(dir.rfind(root_ + "/streetscene-runtime-", 0), 0u) << dir;
        EXPECT_EQ(Env(), dir);
        EXPECT_EQ(Mode(dir), 0700u);
        // A link also passes here, because Mode does not follow it and Linux gives links 0777.
        EXPECT_NE(Mode(Standard()) & 07777, 0700u) << "the unsafe entry was changed";
    }
}

}  // namespace
