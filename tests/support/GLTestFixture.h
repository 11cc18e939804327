// SPDX-License-Identifier: MIT
// A GoogleTest fixture that owns one headless GL context per test suite.
//
// Every test of a suite shares the context, so a test must not rely on GL
// state that an earlier test changed: set what you need at the start.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "offscreen/headless/HeadlessGL.h"

template <int Width, int Height> class HeadlessGLTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { context_ = std::make_unique<HeadlessGL>(Width, Height); }
    static void TearDownTestSuite() { context_.reset(); }
    void SetUp() override { ASSERT_TRUE(context_->ok()) << context_->error(); }

    static HeadlessGL& Context() { return *context_; }
    static constexpr int kWidth = Width;
    static constexpr int kHeight = Height;

private:
    static inline std::unique_ptr<HeadlessGL> context_;
};
