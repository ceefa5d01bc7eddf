/*
 * Checks the text form of colours as four space-separated numbers: printing and reading back gives
 * the same colour bit for bit, text written earlier prints back unchanged, and reading tolerates
 * extra spaces, missing, unreadable or out-of-range parts.
 */
#include "base/Color.h"

#include <gtest/gtest.h>

#include <random>

namespace {

TEST(ColorText, PrintsFourSpaceSeparatedComponents) {
  EXPECT_EQ(colorToText({1, 0.5, 0, 1}), "1 0.5 0 1");
  EXPECT_EQ(colorToText({0, 0, 0, 0}), "0 0 0 0");
}

TEST(ColorText, ColourToTextToColourIsExact) {
  // A fixed seed keeps the thousand random colours the same on every run, so a failure can be
  // reproduced.
  std::mt19937 random(7);
  std::uniform_real_distribution<double> unit(0, 1);
  for (int i = 0; i < 1000; ++i) {
    const RGBAColor c{unit(random), unit(random), unit(random), unit(random)};
    EXPECT_EQ(colorFromText(colorToText(c)), c) << colorToText(c);
  }
  for (int byte = 0; byte <= 255; ++byte) {
    const RGBAColor c = RGBAColor::fromBytes(byte, 255 - byte, byte / 2);
    EXPECT_EQ(colorFromText(colorToText(c)), c);
  }
}

TEST(ColorText, TextWeWroteReadsAndPrintsBackUnchanged) {
  // Long decimals like these must survive a read and a print unchanged, not just compare equal as
  // numbers.
  for (const char* text : {"0.14901960784313725 0.7686274509803922 0.984313725490196 1",
                           "0 0.5019607843137255 1 1", "0.25 0.5 0.75 0.125"})
    EXPECT_EQ(colorToText(colorFromText(text)), text);
}

TEST(ColorText, ReadingIsLenient) {
  struct Case {
    const char* text;
    RGBAColor expected;
  };
  // Missing alpha reads as 1, empty or unreadable text as opaque black, and out-of-range
  // components are clamped, e.g. 2 becomes 1 and -1 becomes 0; a nan anywhere drops the whole
  // colour to the fallback, not just that component.
  for (const Case& c :
       {Case{"  0.2 0.4 0.6 0.8 ", {0.2, 0.4, 0.6, 0.8}}, Case{"0.2 0.4 0.6", {0.2, 0.4, 0.6, 1}},
        Case{"", {0, 0, 0, 1}}, Case{"red", {0, 0, 0, 1}}, Case{"2 -1 0.5 1", {1, 0, 0.5, 1}},
        Case{"nan 0.5 0.5 1", {0, 0, 0, 1}}})
    EXPECT_EQ(colorFromText(c.text), c.expected) << "'" << c.text << "'";
}

} // namespace
