// SPDX-License-Identifier: MIT
// FloatText: the one number format of every read-out (status bar, monitor
// buttons, probe message, frames per second).
//
// General format, at most 15 significant digits, no trailing zeros, fixed
// notation for 1E-4 <= |v| < 1E15 (and for 0), exponent notation otherwise
// ("1E-5", "1.5E20"). The decimal separator is the user's locale's; the
// window layer sets DecimalSeparator once at start, tests pass one directly.
#pragma once

#include <string>

// Written once by the window thread before any read-out is built.
extern std::string DecimalSeparator;

std::string FloatText(double value, const std::string& separator);
inline std::string FloatText(double value)
{
    return FloatText(value, DecimalSeparator);
}
