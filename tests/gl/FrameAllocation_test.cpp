// SPDX-License-Identifier: MIT
// The frame allocates nothing on the heap once its first frames are drawn:
// every buffer of the plan, the occlusion buffer and the tiling primitive is
// kept from frame to frame. Counted through the global operator new, which
// this test binary replaces (Mesa's own C allocations are not counted).
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "commands/ProgramState.h"
#include "navigation/CameraPath.h"
#include "scene/Frame.h"
#include "tests/support/GLTestFixture.h"

namespace {
std::atomic<long> Allocations{0};
}  // namespace

void* operator new(std::size_t size)
{
    ++Allocations;
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

using FrameAllocationTest = HeadlessGLTest<960, 540>;

TEST_F(FrameAllocationTest, FramesAfterTheFirstAllocateNothing)
{
    EnterLitStartState();
    for (const TPathView& view : CameraPath()) {
        for (int i = 0; i < 3; ++i)
            RenderFrame(960, 540, view.Camera);
        glFinish();
        const long before = Allocations.load();
        for (int i = 0; i < 3; ++i)
            RenderFrame(960, 540, view.Camera);
        glFinish();
        EXPECT_EQ(Allocations.load() - before, 0) << view.Name;
    }
}

}  // namespace
