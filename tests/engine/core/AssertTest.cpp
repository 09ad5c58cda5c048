// HP_ASSERT stops a debug or sanitizer build at a broken invariant with its place, and costs a release
// build nothing, not even the evaluation of its condition.
#include <gtest/gtest.h>

#include "engine/core/Assert.h"

TEST(Assert, BrokenInvariantStopsWithItsPlaceOrIsCompiledOut) {
    int evaluations = 0;
    auto broken = [&] { return ++evaluations < 0; };
#if HP_ASSERTS_ACTIVE
    EXPECT_DEATH(HP_ASSERT(broken(), "the count is never negative"), "assertion failed: broken\\(\\).*AssertTest.cpp");
    HP_ASSERT(evaluations == 0, "the death test ran in a child process");
#else
    HP_ASSERT(broken(), "the count is never negative");
    EXPECT_EQ(evaluations, 0);
#endif
}
