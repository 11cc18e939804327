// SPDX-License-Identifier: MIT
// Read-out texts; see Readouts.h.
#include "commands/Readouts.h"

#include <utility>

#include "commands/FloatText.h"

std::string CameraReadout(const TCamera& c)
{
    const std::pair<const char*, double> fields[] = {
        {"EyeX", c.EyeX},       {"EyeY", c.EyeY}, {"EyeZ", c.EyeZ}, {"CenterX", c.CenterX}, {"CenterY", c.CenterY},
        {"CenterZ", c.CenterZ}, {"UpX", c.UpX},   {"UpY", c.UpY},   {"UpZ", c.UpZ}};
    std::string text;
    for (const auto& [name, value] : fields) {
        // Every pass appends a name, so the text is empty only on the first and no separator leads
        // or trails.
        if (!text.empty())
            text += " | ";
        text += std::string(name) + " = " + FloatText(value);
    }
    return text;
}

std::string MultiplierReadout(const TLookState& look)
{
    // The multipliers convert to double in the call, so they print as numbers such as 1 or -1, not
    // as characters.
    return "mnojX1 = " + FloatText(look.mnojX1) + " | mnojZ1 = " + FloatText(look.mnojZ1);
}

std::string ProbeMessageText(const float (&values)[3])
{
    std::string text;
    for (float v : values)
        text += FloatText(v) + "\r\n";
    return text;
}

std::string FpsReadout(float framesPerSecond)
{
    // Widening to double exposes the float's rounding within the 15 digits: 0.1f reads
    // 0.100000001490116, while 60 stays 60.
    return FloatText(framesPerSecond);
}
