// SPDX-License-Identifier: MIT
// See Geometry.h.
#include "navigation/Geometry.h"

#include <cmath>

TPoint CentreOf(const TRect& area)
{
    // nearbyint in the default rounding mode: halves to even.
    return {area.X + static_cast<int>(std::nearbyint(area.W / 2.0)),
            area.Y + static_cast<int>(std::nearbyint(area.H / 2.0))};
}
