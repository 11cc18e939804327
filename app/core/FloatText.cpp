// General-format number text with 15 significant digits; see FloatText.h.
#include "app/core/FloatText.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

// Formats a double as short decimal text, switching to E notation for very large or small
// magnitudes. FloatText extracts the significant digits and the exponent, drops trailing zeros,
// then places the separator itself.
std::string DecimalSeparator = ".";

std::string FloatText(double value, const std::string& separator)
{
    if (value == 0.0 || std::isnan(value))
        return value == 0.0 ? "0" : "NAN";
    if (std::isinf(value))
        return value > 0 ? "INF" : "-INF";

    // Let the C library do the rounding to 15 significant digits: "d.dddddddddddddde±x".
    char buf[40];
    // 1234.5 gives "1.23450000000000e+03": one digit, a point, 14 digits from offset 2, and the
    // exponent from offset 17. That leaves digits "12345" and exponent 3.
    std::snprintf(buf, sizeof buf, "%.14e", std::fabs(value));
    std::string digits;
    digits += buf[0];
    digits.append(buf + 2, 14);
    const int exponent = std::atoi(buf + 17);
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();

    std::string out = value < 0 ? "-" : "";
    if (exponent >= -4 && exponent < 15) {
        if (exponent < 0) {
            // 0.05 has digits "5" and exponent -2, so one zero goes between the separator and the
            // 5.
            out += "0" + separator + std::string(-exponent - 1, '0') + digits;
        } else if (static_cast<int>(digits.size()) <= exponent + 1) {
            out += digits + std::string(exponent + 1 - digits.size(), '0');
        } else {
            // "12345" with exponent 3 splits after four digits, into 1234 and 5.
            out += digits.substr(0, exponent + 1) + separator + digits.substr(exponent + 1);
        }
    } else {
        out += digits.substr(0, 1);
        if (digits.size() > 1)
            out += separator + digits.substr(1);
        // 1e15 is the first power of ten written this way, as "1E15".
        out += "E" + std::to_string(exponent);
    }
    return out;
}
