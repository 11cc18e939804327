// SPDX-License-Identifier: MIT
// The private runtime directory; see RuntimeDir.h.
#include "offscreen/headless/RuntimeDir.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

namespace {

// What Qt itself accepts as a runtime directory: ours, a directory, 0700.
bool PrivateDirectory(const std::string& path)
{
    struct stat st {};
    return lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == geteuid() &&
           (st.st_mode & 07777) == 0700;
}

}  // namespace

std::string EnsureRuntimeDir(const std::string& tmpRoot, bool* temporary)
{
    if (temporary)
        *temporary = false;
    if (const char* set = std::getenv("XDG_RUNTIME_DIR"); set && *set)
        return {};
    std::string dir = tmpRoot + "/runtime-" + std::to_string(geteuid());
    // mkdir may fail because it exists; either way only the check decides.
    mkdir(dir.c_str(), 0700);
    // Ours, a real directory, and nobody else could write into it, but its
    // mode is not 0700 (readable by others, or the umask took bits away):
    // make it private rather than a new folder at every start. One that
    // others could write into is never used.
    struct stat st {};
    if (lstat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == geteuid() && (st.st_mode & 0022) == 0)
        chmod(dir.c_str(), 0700);
    if (!PrivateDirectory(dir)) {
        // Someone else's, a link, or too open: never use it, make our own.
        std::string pattern = tmpRoot + "/streetscene-runtime-XXXXXX";
        std::vector<char> buf(pattern.begin(), pattern.end());
        buf.push_back('\0');
        if (!mkdtemp(buf.data()))
            return {};
        dir = buf.data();
        if (temporary)
            *temporary = true;
    }
    setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);
    return dir;
}

void RemoveRuntimeDir(const std::string& dir)
{
    std::error_code ignored;
    if (!dir.empty())
        std::filesystem::remove_all(dir, ignored);
}
