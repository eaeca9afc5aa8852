// The project's assert runs in every build: the default one defines NDEBUG.
#include "formats/Assert.h"

#include <gtest/gtest.h>

namespace {

int Checked(int value) {
    KESTRUNE_ASSERT(value >= 0, "pass a count, not a difference");
    return value;
}

TEST(AssertDeathTest, AFailingAssertAbortsWithItsMessageFileAndLine) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(Checked(-1), "Assert_test.cpp:[0-9]+: Assertion failed: value >= 0 \\(pass a count, not a difference\\)");
}

TEST(Assert, APassingAssertIsSilent) { EXPECT_EQ(Checked(3), 3); }

}  // namespace
