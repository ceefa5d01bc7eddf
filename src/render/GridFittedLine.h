#pragma once

#include <cairo.h>
#include <pango/pango.h>

#include <optional>
#include <vector>

// One line of text fitted to the device pixel grid, for labels drawn without antialiasing.
//
// Outlines filled without antialiasing lose every stem narrower than a pixel that misses the
// pixel centres. Here each glyph is hinted (FreeType's own hinter, for every font alike) and
// rasterised one bit deep at the device size, which keeps a pixel for every stem; advances
// are whole pixels, and letters that stand apart in the design keep a clear column between
// them. The glyphs come from the font files themselves with fixed settings, so the machine's
// font configuration does not change the result.
class GridFittedLine {
public:
  // The first line of `layout` at `deviceScale` device pixels per user unit. Nil when one of
  // its fonts is not a font file that can be read.
  static std::optional<GridFittedLine> make(PangoLayout* layout, double deviceScale);

  // The line's advance in user units: a whole number of device pixels.
  double width() const { return mAdvance / mScale; }

  // Adds the inked pixels to the current path as rectangles, the line's origin (the left end
  // of its baseline) at (x, baseline) of the current user space, which must run y downward.
  // When that space is not rotated the origin moves to the nearest device pixel corner, so
  // every rectangle covers whole device pixels.
  void addToPath(cairo_t* cr, double x, double baseline) const;

private:
  struct Run {
    int x, y, length; // device pixels from the origin, y downward
  };
  std::vector<Run> mRuns;
  int mAdvance = 0;
  double mScale = 1;
};
