// SPDX-License-Identifier: MIT
// Exit statuses and failure lines; see Exit.h.
#include "options/Exit.h"

#include <cstdio>

int Fail(const std::string& line)
{
    std::fprintf(stderr, "streetscene: %s\n", line.c_str());
    return kExitFailure;
}
