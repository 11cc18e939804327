// SPDX-License-Identifier: MIT
// The program's exit statuses and its one printer of failure lines, shared
// by the command line and the commands it starts.
#pragma once

#include <string>

// Exit statuses of the program.
inline constexpr int kExitFailure = 1;  // no display, no GL context, the file not written
inline constexpr int kExitUsage = 2;    // an unknown option or a bad value

// Prints "streetscene: <line>" on standard error and returns kExitFailure.
int Fail(const std::string& line);
