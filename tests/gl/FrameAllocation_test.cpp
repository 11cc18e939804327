// SPDX-License-Identifier: MIT
// The frame allocates nothing on the heap once its first frames are drawn:
// every buffer of the plan, the occlusion buffer and the tiling primitive is
// kept from frame to frame. Counted through the global operator new, which
// this test binary replaces (Mesa's own C allocations are not counted);
// under a sanitizer, which replaces the allocator itself, it is skipped.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "commands/ProgramState.h"
#include "navigation/CameraPath.h"
#include "scene/Frame.h"
#include "tests/support/GLTestFixture.h"

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define STREETSCENE_COUNT_NEW 0
#else
#define STREETSCENE_COUNT_NEW 1
#endif

namespace {
std::atomic<long> Allocations{0};
}  // namespace

#if STREETSCENE_COUNT_NEW
// Not inlined, so that the compiler never pairs an inlined free() with the
// new at a call site (it would warn of a mismatch that is none).
[[gnu::noinline]] void* operator new(std::size_t size)
{
    ++Allocations;
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
[[gnu::noinline]] void operator delete(void* p) noexcept
{
    std::free(p);
}
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}
#endif

namespace {

using FrameAllocationTest = HeadlessGLTest<960, 540>;

TEST_F(FrameAllocationTest, FramesAfterTheFirstAllocateNothing)
{
    if (!STREETSCENE_COUNT_NEW)
        GTEST_SKIP() << "the sanitizer's allocator cannot be counted here";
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
