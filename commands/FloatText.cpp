// SPDX-License-Identifier: MIT
// General-format number text with 15 significant digits; see FloatText.h.
#include "commands/FloatText.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>

std::string DecimalSeparator = ".";

std::string FloatText(double value, const std::string& separator)
{
    if (value == 0.0 || std::isnan(value))
        return value == 0.0 ? "0" : "NAN";
    if (std::isinf(value))
        return value > 0 ? "INF" : "-INF";

    // Rounded to 15 significant digits as "d.dddddddddddddde±x"; to_chars
    // ignores the process locale, which the toolkit sets from the user's.
    char buf[40];
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific, 14);
    (void)ec;  // 40 characters always suffice for a double
    *end = '\0';
    std::string digits;
    digits += buf[0];
    digits.append(buf + 2, 14);
    const int exponent = std::atoi(buf + 17);
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();

    std::string out = value < 0 ? "-" : "";
    if (exponent >= -4 && exponent < 15) {
        if (exponent < 0) {
            out.append("0").append(separator).append(static_cast<size_t>(-exponent - 1), '0').append(digits);
        } else if (static_cast<int>(digits.size()) <= exponent + 1) {
            out.append(digits).append(exponent + 1 - digits.size(), '0');
        } else {
            const size_t whole = static_cast<size_t>(exponent) + 1;
            out.append(digits, 0, whole).append(separator).append(digits, whole);
        }
    } else {
        out.append(digits, 0, 1);
        if (digits.size() > 1)
            out.append(separator).append(digits, 1);
        out.append("E").append(std::to_string(exponent));
    }
    return out;
}
