#include "engine/base/Geometry.h"

#include <gtest/gtest.h>

TEST(Geometry, RectContainsBothFarEdges) {
  Rect r(0, 0, 10, 10);
  EXPECT_TRUE(r.Contains(0, 0));
  EXPECT_TRUE(r.Contains(10, 10));
  EXPECT_TRUE(r.Contains(10, 0));
  EXPECT_FALSE(r.Contains(11, 5));
  EXPECT_FALSE(r.Contains(-1, 0));
  // Far edges beyond the integer range do not wrap around.
  Rect far(INT32_MAX - 5, INT32_MIN + 5, 10, 10);
  EXPECT_TRUE(far.Contains(INT32_MAX, INT32_MIN + 15));
  EXPECT_FALSE(far.Contains(INT32_MAX - 6, INT32_MIN + 5));
}

TEST(Geometry, ColorSplitsPackedValue) {
  Color c(0x80FF4020u);
  EXPECT_EQ(c.a, 0x80);
  EXPECT_EQ(c.r, 0xFF);
  EXPECT_EQ(c.g, 0x40);
  EXPECT_EQ(c.b, 0x20);
  Color d = c;
  EXPECT_EQ(d.value, 0x80FF4020u);
}
