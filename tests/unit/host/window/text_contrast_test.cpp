/*
 * Tests the contrast ratio of two colours, from 1 for equal ones to 21 for black on white, and
 * readableOn, which shades a colour until it reaches kReadableContrast on its background and
 * returns one that already does unchanged.
 */
#include "host/window/text_contrast.h"

#include <gtest/gtest.h>

namespace orvex::host {
namespace {

// Splits 0xRRGGBB into channels from 0 to 1: 0xcc0000 gives red 204 / 255 = 0.8 and zero for the
// others.
Rgb hex(unsigned value) {
  return {((value >> 16) & 0xff) / 255.0, ((value >> 8) & 0xff) / 255.0, (value & 0xff) / 255.0};
}

TEST(TextContrast, CountsAsTheAccessibilityGuidelinesDo) {
  const struct {
    unsigned a;
    unsigned b;
    double expected;
  } cases[] = {
      {0x000000, 0xffffff, 21.0},
      {0x777777, 0x777777, 1.0},
      {0xcc0000, 0x353535, 2.08},  // a theme's error red in the dark site bar
      {0xcc0000, 0xf6f5f4, 5.41},
      {0x767676, 0xffffff, 4.54},  // the lightest grey that reads on white
  };
  for (const auto& c : cases) {
    EXPECT_NEAR(contrastRatio(hex(c.a), hex(c.b)), c.expected, 0.01) << std::hex << c.a;
    EXPECT_DOUBLE_EQ(contrastRatio(hex(c.a), hex(c.b)), contrastRatio(hex(c.b), hex(c.a)));
  }
}

TEST(TextContrast, AColourThatDoesNotReadIsShadedJustEnoughTowardsTheOtherEnd) {
  const struct {
    const char* name;
    unsigned wanted;
    unsigned background;
    bool lighter;
  } cases[] = {
      {"error red on a dark bar", 0xcc0000, 0x353535, true},
      {"yellow on white", 0xffee58, 0xffffff, false},
      {"dark blue on black", 0x000080, 0x000000, true},
  };
  for (const auto& c : cases) {
    const Rgb shaded = readableOn(hex(c.wanted), hex(c.background));
    const double ratio = contrastRatio(shaded, hex(c.background));
    EXPECT_GE(ratio, kReadableContrast) << c.name;
    // Without this upper limit, plain white on the dark bar would pass as well.
    EXPECT_LT(ratio, kReadableContrast + 0.05) << c.name << ": shaded further than needed";
    const Rgb wanted = hex(c.wanted);
    // Red and green are enough to tell the direction: from 0x000080 they can only rise, and from
    // 0xffee58 on white both must fall.
    EXPECT_EQ(shaded.red > wanted.red || shaded.green > wanted.green, c.lighter) << c.name;
  }
  // What already reads is left as it is.
  EXPECT_EQ(readableOn(hex(0xcc0000), hex(0xf6f5f4)), hex(0xcc0000));
}

}  // namespace
}  // namespace orvex::host
