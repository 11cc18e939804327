// SPDX-License-Identifier: MIT
// The benchmark's flight; see CameraFlight.h.
#include "navigation/CameraFlight.h"

#include <cmath>

std::vector<TFlightLeg> FlightLegs(const std::vector<TPathView>& path)
{
    std::vector<TFlightLeg> legs;
    for (size_t k = 0; k < path.size(); ++k) {
        const TPathView& from = path[k];
        const TPathView& to = path[(k + 1) % path.size()];
        legs.push_back({from.Name, to.Name, from.Camera, to.Camera});
    }
    return legs;
}

TCamera FlightCamera(const TFlightLeg& leg, double t)
{
    // std::lerp is exact at both ends and monotonic in t, which a + (b - a) * t is not.
    auto at = [t](double a, double b) { return std::lerp(a, b, t); };
    const TCamera& a = leg.Start;
    const TCamera& b = leg.End;
    return {at(a.EyeX, b.EyeX),       at(a.EyeY, b.EyeY),       at(a.EyeZ, b.EyeZ),
            at(a.CenterX, b.CenterX), at(a.CenterY, b.CenterY), at(a.CenterZ, b.CenterZ),
            at(a.UpX, b.UpX),         at(a.UpY, b.UpY),         at(a.UpZ, b.UpZ)};
}

TCamera FlightFrame(const TFlightLeg& leg, int frame, int framesPerLeg)
{
    return FlightCamera(leg, static_cast<double>(frame) / framesPerLeg);
}
