// SPDX-License-Identifier: MIT
// Running the program; see RunProgram.h.
#include "tests/cli/RunProgram.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace {

// An entry without '=' comes back whole, since find then gives npos.
std::string NameOf(const std::string& entry)
{
    return entry.substr(0, entry.find('='));
}

}  // namespace

// A file that cannot be opened reads as an empty string, not as an error.
std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

TProgramRun RunProgram(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv,
                       const TRunSetup& setup)
{
    TTempFolder capture;
    const std::string outPath = capture.path() + "/out", errPath = capture.path() + "/err";

    std::vector<std::string> env;
    // Both display variables are dropped so that the caller's desktop does not affect a test;
    // extraEnv can still set them. Replaced names are dropped too, as duplicates would leave it
    // unclear which value counts.
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        const std::string name = NameOf(entry);
        const bool replaced =
            std::any_of(extraEnv.begin(), extraEnv.end(), [&](const std::string& x) { return NameOf(x) == name; });
        if (name != "DISPLAY" && name != "WAYLAND_DISPLAY" && !replaced)
            env.push_back(entry);
    }
    env.insert(env.end(), extraEnv.begin(), extraEnv.end());

    std::vector<std::string> argv = {STREETSCENE_EXE};
    argv.insert(argv.end(), args.begin(), args.end());
    // The pointers refer into the strings of `v`, so argv and env must not change until the spawn.
    // The closing null ends the list.
    auto pointers = [](std::vector<std::string>& v) {
        std::vector<char*> p;
        for (std::string& s : v)
            p.push_back(s.data());
        p.push_back(nullptr);
        return p;
    };
    std::vector<char*> argp = pointers(argv), envp = pointers(env);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // A file given by the setup must already exist, as there is no O_CREAT; the returned output is
    // then empty.
    if (setup.stdoutFile.empty())
        posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    else
        posix_spawn_file_actions_addopen(&actions, 1, setup.stdoutFile.c_str(), O_WRONLY | O_NOCTTY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argp[0], &actions, nullptr, argp.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return {-1, "", "spawn failed"};
    // A negative delay means no signal. The child is not yet waited for, so its pid stays valid
    // even if it has already exited.
    if (setup.signalAfterMs >= 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(setup.signalAfterMs));
        kill(pid, setup.signal);
    }
    int wstatus = 0;
    waitpid(pid, &wstatus, 0);
    // Death by a signal is reported as shells do: SIGTERM, 15, gives 143.
    const int status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
    return {status, ReadAll(outPath), ReadAll(errPath)};
}

TTempFolder::TTempFolder()
{
    // A writable array, because mkdtemp replaces the X's in place.
    char pattern[] = "/tmp/streetscene-test-XXXXXX";
    if (mkdtemp(pattern))
        path_ = pattern;
}

TTempFolder::~TTempFolder()
{
    // With an error code remove_all reports failure without throwing a filesystem error out of the
    // destructor.
    std::error_code ignored;
    if (!path_.empty())
        std::filesystem::remove_all(path_, ignored);
}

std::vector<std::string> TTempFolder::Entries() const
{
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(path_))
        names.push_back(e.path().filename().string());
    // Directory iteration has no fixed order; sorting lets tests compare whole lists.
    std::sort(names.begin(), names.end());
    return names;
}
