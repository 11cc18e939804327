// SPDX-License-Identifier: MIT
// The per-user runtime directory Qt expects in XDG_RUNTIME_DIR. Sessions
// started as root, over ssh or under a bare X server often have none, and Qt
// then warns on every start; the program provides a private one itself.
//
// Limits: call before any thread starts (it changes the environment).
#pragma once

#include <string>

// When XDG_RUNTIME_DIR is unset or empty, points it at a directory of ours
// under tmpRoot that only this user can enter: tmpRoot/runtime-UID when that
// is a real directory (not a link) owned by us with mode 0700, or is made so;
// otherwise a fresh one made with mkdtemp. Returns the directory chosen, or
// an empty string when the variable was already set or nothing could be made.
// *temporary (when given) tells whether the directory is a fresh mkdtemp one,
// which is the program's alone and goes at exit (RemoveRuntimeDir).
std::string EnsureRuntimeDir(const std::string& tmpRoot = "/tmp", bool* temporary = nullptr);

// Removes a directory EnsureRuntimeDir made with mkdtemp, with whatever the
// toolkit left in it (links inside are removed, never followed).
void RemoveRuntimeDir(const std::string& dir);

// For a program's lifetime: EnsureRuntimeDir at construction, and removal of
// a fresh mkdtemp directory at destruction.
class TRuntimeDirForRun {
public:
    TRuntimeDirForRun() : dir_(EnsureRuntimeDir("/tmp", &temporary_)) {}
    ~TRuntimeDirForRun()
    {
        if (temporary_)
            RemoveRuntimeDir(dir_);
    }
    TRuntimeDirForRun(const TRuntimeDirForRun&) = delete;
    TRuntimeDirForRun& operator=(const TRuntimeDirForRun&) = delete;

private:
    bool temporary_ = false;
    std::string dir_;
};
