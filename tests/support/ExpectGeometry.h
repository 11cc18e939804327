// SPDX-License-Identifier: MIT
// GoogleTest checks shared by the geometry tests.
#pragma once

#include <gtest/gtest.h>

#include "tests/support/Feedback.h"

// Every side of a captured extent within tol of the expected box.
inline void ExpectExtent(const Extent& e, const Box& want, double tol = 1e-4)
{
    EXPECT_NEAR(e.xmin, want.xmin, tol);
    EXPECT_NEAR(e.xmax, want.xmax, tol);
    EXPECT_NEAR(e.ymin, want.ymin, tol);
    EXPECT_NEAR(e.ymax, want.ymax, tol);
    EXPECT_NEAR(e.zmin, want.zmin, tol);
    EXPECT_NEAR(e.zmax, want.zmax, tol);
}
