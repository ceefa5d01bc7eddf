#pragma once

#include <string>
#include <string_view>

// A colour in generic RGB, each component from 0 to 1, alpha not premultiplied.
struct RGBAColor {
  double red = 0, green = 0, blue = 0, alpha = 1;
  bool operator==(const RGBAColor&) const = default;

  // From 0-255 components, as the built-in tables give them.
  static RGBAColor fromBytes(int r, int g, int b, int a = 255) {
    return {r / 255.0, g / 255.0, b / 255.0, a / 255.0};
  }
};

// Colour text: four decimal numbers separated by single spaces, "red green blue alpha".
// Printing uses the shortest text that reads back to the same double, so colour -> text ->
// colour is exact, and a text printed by us reads and prints back unchanged.
std::string colorToText(const RGBAColor& color);

// Lenient, like the stored form's original parser: surrounding blanks are ignored, missing
// or unreadable components read as 0 (alpha as 1), and components are clamped to 0..1.
RGBAColor colorFromText(std::string_view text);
