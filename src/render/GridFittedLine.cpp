#include "render/GridFittedLine.h"

#include "render/PangoHandles.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_SYNTHESIS_H
#include <pango/pangofc-font.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

namespace {

// One FreeType library and the faces opened from font files, for the life of the process.
// FreeType objects are not safe to share between threads: everything happens under the lock.
struct FaceCache {
  std::mutex mutex;
  FT_Library library = nullptr;
  std::map<std::pair<std::string, int>, FT_Face> faces;

  FT_Face face(const std::string& file, int index) {
    if (!library && FT_Init_FreeType(&library) != 0)
      return nullptr;
    const auto key = std::make_pair(file, index);
    if (const auto found = faces.find(key); found != faces.end())
      return found->second;
    FT_Face opened = nullptr;
    if (FT_New_Face(library, file.c_str(), index, &opened) != 0)
      opened = nullptr;
    faces.emplace(key, opened); // a file that does not open is not tried again
    return opened;
  }
};

FaceCache& faceCache() {
  static FaceCache* cache = new FaceCache; // never destroyed: faces outlive every rendering
  return *cache;
}

// The font file behind a pango font, with the synthetic emboldening and slant fontconfig
// asks for.
struct FontFile {
  std::string path;
  int index = 0;
  bool embolden = false;
  std::optional<FT_Matrix> matrix;
};

std::optional<FontFile> fontFileOf(PangoFont* font) {
  if (!font || !PANGO_IS_FC_FONT(font))
    return std::nullopt;
  FcPattern* pattern = pango_fc_font_get_pattern(PANGO_FC_FONT(font));
  FcChar8* path = nullptr;
  if (!pattern || FcPatternGetString(pattern, FC_FILE, 0, &path) != FcResultMatch || !path)
    return std::nullopt;
  FontFile out;
  out.path = reinterpret_cast<const char*>(path);
  FcPatternGetInteger(pattern, FC_INDEX, 0, &out.index);
  FcBool embolden = FcFalse;
  if (FcPatternGetBool(pattern, FC_EMBOLDEN, 0, &embolden) == FcResultMatch)
    out.embolden = embolden;
  FcMatrix* m = nullptr;
  if (FcPatternGetMatrix(pattern, FC_MATRIX, 0, &m) == FcResultMatch && m &&
      (m->xx != 1 || m->xy != 0 || m->yx != 0 || m->yy != 1))
    out.matrix = FT_Matrix{FT_Fixed(m->xx * 65536), FT_Fixed(m->xy * 65536),
                           FT_Fixed(m->yx * 65536), FT_Fixed(m->yy * 65536)};
  return out;
}

// A glyph rasterised one bit deep: its inked runs from the pen position (y downward), the
// hinted advance, and where its ink lies in the unhinted design, all in device pixels.
struct InkRun {
  int x, y, length;
};
struct Glyph {
  std::vector<InkRun> runs;
  int advance = 0;
  int inkLeft = 0, inkRight = 0; // hinted ink columns [left, right)
  bool hasInk = false;
  double designLeft = 0, designRight = 0;
};

bool rasterise(FT_Face face, FT_UInt index, const FontFile& file, Glyph& glyph) {
  // The design's ink extent, unhinted.
  if (FT_Load_Glyph(face, index, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) == 0 &&
      face->glyph->format == FT_GLYPH_FORMAT_OUTLINE) {
    FT_BBox box;
    FT_Outline_Get_CBox(&face->glyph->outline, &box);
    glyph.designLeft = box.xMin / 64.0;
    glyph.designRight = box.xMax / 64.0;
  }
  // Hinted by FreeType's own hinter for one-bit output: whatever the font's instructions and
  // the machine's settings, every font is fitted the same way.
  if (FT_Load_Glyph(face, index, FT_LOAD_FORCE_AUTOHINT | FT_LOAD_TARGET_MONO) != 0)
    return false;
  FT_GlyphSlot slot = face->glyph;
  if (file.embolden)
    FT_GlyphSlot_Embolden(slot);
  glyph.advance = int(std::lround(slot->advance.x / 64.0));
  // Smart dropout control that keeps stubs: a bar or a stem end thinner than a pixel still
  // gets its pixel (without stubs, the bar of a T at five pixels to the em is lost).
  if (slot->format == FT_GLYPH_FORMAT_OUTLINE)
    slot->outline.flags =
        (slot->outline.flags & ~(FT_OUTLINE_IGNORE_DROPOUTS | FT_OUTLINE_SINGLE_PASS)) |
        FT_OUTLINE_SMART_DROPOUTS | FT_OUTLINE_INCLUDE_STUBS;
  if (slot->format != FT_GLYPH_FORMAT_BITMAP && FT_Render_Glyph(slot, FT_RENDER_MODE_MONO) != 0)
    return false;
  const FT_Bitmap& b = slot->bitmap;
  const auto on = [&b](unsigned x, unsigned y) {
    const unsigned char* row = b.buffer + std::ptrdiff_t(y) * b.pitch;
    if (b.pixel_mode == FT_PIXEL_MODE_MONO)
      return ((row[x / 8] >> (7 - x % 8)) & 1) != 0;
    if (b.pixel_mode == FT_PIXEL_MODE_GRAY)
      return row[x] >= 128;
    return false;
  };
  for (unsigned y = 0; y < b.rows; ++y)
    for (unsigned x = 0; x < b.width;) {
      if (!on(x, y)) {
        ++x;
        continue;
      }
      unsigned end = x;
      while (end < b.width && on(end, y))
        ++end;
      const int left = slot->bitmap_left + int(x);
      glyph.runs.push_back({left, int(y) - slot->bitmap_top, int(end - x)});
      glyph.inkLeft = glyph.hasInk ? std::min(glyph.inkLeft, left) : left;
      glyph.inkRight =
          glyph.hasInk ? std::max(glyph.inkRight, left + int(end - x)) : left + int(end - x);
      glyph.hasInk = true;
      x = end;
    }
  return true;
}

} // namespace

std::optional<GridFittedLine> GridFittedLine::make(PangoLayout* layout, double deviceScale) {
  if (!layout || !(deviceScale > 0) || !std::isfinite(deviceScale))
    return std::nullopt;
  PangoLayoutLine* line = pango_layout_get_line_readonly(layout, 0);
  GridFittedLine out;
  out.mScale = deviceScale;
  if (!line)
    return out;

  FaceCache& cache = faceCache();
  std::lock_guard lock(cache.mutex);
  int pen = 0;              // hinted pen position, device pixels
  double designPen = 0;     // the same in the design, from the layout's own advances
  bool previousInk = false; // the last glyph with ink: its hinted right edge and design edge
  int previousRight = 0;
  double previousDesignRight = 0;
  for (GSList* item = line->runs; item; item = item->next) {
    const auto* run = static_cast<PangoLayoutRun*>(item->data);
    const std::optional<FontFile> file = fontFileOf(run->item->analysis.font);
    if (!file)
      return std::nullopt;
    FT_Face face = cache.face(file->path, file->index);
    if (!face)
      return std::nullopt;
    const pangoHandles::FontDescription described(
        pango_font_describe_with_absolute_size(run->item->analysis.font));
    const double size = double(pango_font_description_get_size(described.get())) / PANGO_SCALE;
    const double ppem = size * deviceScale;
    if (!(ppem > 0) || FT_Set_Char_Size(face, 0, FT_F26Dot6(std::lround(ppem * 64)), 72, 72) != 0)
      return std::nullopt;
    FT_Matrix matrix = file->matrix.value_or(FT_Matrix{0x10000, 0, 0, 0x10000});
    FT_Set_Transform(face, &matrix, nullptr);

    const PangoGlyphString* glyphs = run->glyphs;
    for (int i = 0; i < glyphs->num_glyphs; ++i) {
      const PangoGlyphInfo& info = glyphs->glyphs[i];
      const double designAdvance = double(info.geometry.width) / PANGO_SCALE * deviceScale;
      const int dx = int(std::lround(double(info.geometry.x_offset) / PANGO_SCALE * deviceScale));
      const int dy = int(std::lround(double(info.geometry.y_offset) / PANGO_SCALE * deviceScale));
      Glyph glyph;
      const bool real = info.glyph != PANGO_GLYPH_EMPTY && !(info.glyph & PANGO_GLYPH_UNKNOWN_FLAG);
      if (real && !rasterise(face, info.glyph, *file, glyph)) {
        FT_Set_Transform(face, nullptr, nullptr);
        return std::nullopt;
      }
      if (glyph.hasInk) {
        // Letters apart in the design stay apart: at least one clear column between them.
        if (previousInk && designPen + glyph.designLeft > previousDesignRight + 1.0 / 64)
          pen = std::max(pen, previousRight + 1 - (glyph.inkLeft + dx));
        for (const InkRun& r : glyph.runs)
          out.mRuns.push_back({pen + dx + r.x, dy + r.y, r.length});
        previousInk = true;
        previousRight = pen + dx + glyph.inkRight;
        previousDesignRight = designPen + glyph.designRight;
      }
      // Marks and other glyphs without an advance of their own stay where the layout puts them.
      pen += designAdvance == 0 ? 0 : real ? glyph.advance : int(std::lround(designAdvance));
      designPen += designAdvance;
    }
    FT_Set_Transform(face, nullptr, nullptr);
  }
  out.mAdvance = pen;
  return out;
}

void GridFittedLine::addToPath(cairo_t* cr, double x, double baseline) const {
  cairo_matrix_t m;
  cairo_get_matrix(cr, &m);
  if (m.xy == 0 && m.yx == 0) {
    double dx = x, dy = baseline;
    cairo_user_to_device(cr, &dx, &dy);
    dx = std::round(dx);
    dy = std::round(dy);
    cairo_device_to_user(cr, &dx, &dy);
    x = dx;
    baseline = dy;
  }
  const double unit = 1 / mScale;
  for (const Run& r : mRuns)
    cairo_rectangle(cr, x + r.x * unit, baseline + r.y * unit, r.length * unit, unit);
}
