// SPDX-License-Identifier: MIT
// Runs the built program as a user would from a shell with no display: the
// given arguments, DISPLAY and WAYLAND_DISPLAY removed from the environment,
// standard output and error captured.
#pragma once

#include <string>
#include <vector>

struct TProgramRun {
    int status;       // the exit status, or 128 + the signal that ended it
    std::string out;  // standard output
    std::string err;  // standard error
};

// How the run differs from a plain one.
struct TRunSetup {
    std::string stdoutFile;  // standard output goes there (a terminal, say), not captured
    int signalAfterMs = -1;  // if not negative: send `signal` that long after the start
    int signal = 0;
};

// extraEnv: "NAME=value" entries added to (or replacing in) the environment.
TProgramRun RunProgram(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv = {},
                       const TRunSetup& setup = {});

// The whole contents of a file ("" when it cannot be read).
std::string ReadAll(const std::string& path);

// A fresh empty folder under /tmp, removed with everything in it at destruction.
class TTempFolder {
public:
    TTempFolder();
    ~TTempFolder();
    const std::string& path() const { return path_; }
    std::vector<std::string> Entries() const;  // names in the folder, sorted

private:
    std::string path_;
};
