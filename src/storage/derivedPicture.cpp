#include "storage/derivedPicture.h"

#include "gfx/CairoHandle.h"
#include "storage/storageFiles.h"

#include <glib.h>
#include <pango/pangocairo.h>
#include <poppler.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

namespace {

constexpr int kPageWidth = 768;
constexpr int kPageHeight = derivedPicture::kMaxSide;
constexpr std::uint64_t kTextBytes = 16 * 1024; // what a text page can show at most
constexpr std::uint64_t kMaxPDFBytes = 256ull << 20;
constexpr int kTextLines = 48;

// Lets unique_ptr drop a GObject reference, so the Poppler objects are released on every early
// return.
template <class T>
struct GObjectDeleter {
  void operator()(T* object) const { g_object_unref(object); }
};
template <class T>
using GObjectPtr = std::unique_ptr<T, GObjectDeleter<T>>;

struct Page {
  gfx::CairoSurface surface;
  gfx::CairoContext context;
};

// Paints the page white and strokes a 2-pixel grey frame centred 1 pixel in, so the line lies
// wholly inside; gives nullopt when Cairo cannot make the surface or the context.
std::optional<Page> blankPage(int width, int height) {
  auto surface = gfx::createImageSurface(CAIRO_FORMAT_ARGB32, width, height, "derivedPicture");
  if (!surface)
    return std::nullopt;
  auto context = gfx::createContext(*surface, "derivedPicture");
  if (!context)
    return std::nullopt;
  cairo_t* cr = context->get();
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  cairo_set_source_rgb(cr, 0.78, 0.78, 0.78);
  cairo_set_line_width(cr, 2);
  cairo_rectangle(cr, 1, 1, width - 2, height - 2);
  cairo_stroke(cr);
  return Page{std::move(*surface), std::move(*context)};
}

std::optional<gfx::Bitmap> finish(Page& page) {
  // The flush makes Cairo finish pending drawing into the surface memory before the bitmap reads
  // it.
  cairo_surface_flush(page.surface.get());
  auto bitmap = gfx::Bitmap::fromCairoSurface(page.surface.get());
  if (!bitmap)
    return std::nullopt;
  return std::move(*bitmap);
}

void drawText(cairo_t* cr, const std::string& text, const char* font, double x, double y,
              double width, PangoAlignment alignment, double grey) {
  PangoLayout* layout = pango_cairo_create_layout(cr);
  PangoFontDescription* description = pango_font_description_from_string(font);
  pango_layout_set_font_description(layout, description);
  pango_font_description_free(description);
  // The width is in Pango units, hence PANGO_SCALE; lines wrap at word breaks, or mid-word when a
  // single word is too long.
  pango_layout_set_width(layout, int(width * PANGO_SCALE));
  pango_layout_set_alignment(layout, alignment);
  pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
  pango_layout_set_text(layout, text.c_str(), int(text.size()));
  cairo_set_source_rgb(cr, grey, grey, grey);
  cairo_move_to(cr, x, y);
  pango_cairo_show_layout(cr, layout);
  g_object_unref(layout);
}

std::optional<gfx::Bitmap> pdfPage(const Bytes& bytes) {
  GBytes* data = g_bytes_new(bytes.data(), bytes.size());
  GError* error = nullptr;
  GObjectPtr<PopplerDocument> document(poppler_document_new_from_bytes(data, nullptr, &error));
  g_bytes_unref(data);
  // A load error only needs freeing; the null document below is what decides the outcome.
  if (error)
    g_error_free(error);
  if (!document || poppler_document_get_n_pages(document.get()) < 1)
    return std::nullopt;
  GObjectPtr<PopplerPage> page(poppler_document_get_page(document.get(), 0));
  if (!page)
    return std::nullopt;
  double width = 0, height = 0;
  poppler_page_get_size(page.get(), &width, &height);
  if (!(width > 0 && height > 0))
    return std::nullopt;
  // The longer side is scaled to kMaxSide: a 612 by 792 point page gets a scale of 1024/792, about
  // 1.293, and becomes 791 by 1024 pixels.
  const double scale = derivedPicture::kMaxSide / std::max(width, height);
  const int pixelsWide = std::clamp(int(std::lround(width * scale)), 1, derivedPicture::kMaxSide);
  const int pixelsHigh = std::clamp(int(std::lround(height * scale)), 1, derivedPicture::kMaxSide);
  auto out = blankPage(pixelsWide, pixelsHigh);
  if (!out)
    return std::nullopt;
  cairo_t* cr = out->context.get();
  cairo_save(cr);
  // Painting white again covers blankPage's frame, so rendered PDF pages carry no border; save and
  // restore keep the scale confined to the rendering.
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  cairo_scale(cr, scale, scale);
  poppler_page_render(page.get(), cr);
  cairo_restore(cr);
  return finish(*out);
}

std::optional<gfx::Bitmap> textPage(const std::string& text) {
  auto page = blankPage(kPageWidth, kPageHeight);
  if (!page)
    return std::nullopt;
  std::string lines;
  int count = 0;
  // Takes at most kTextLines lines and ends each with a newline; text with no line break counts as
  // one line, which Pango then wraps.
  for (size_t start = 0; start < text.size() && count < kTextLines; ++count) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos)
      end = text.size();
    lines += text.substr(start, end - start) + "\n";
    start = end + 1;
  }
  drawText(page->context.get(), lines, "Monospace 13", 32, 32, kPageWidth - 64, PANGO_ALIGN_LEFT,
           0.1);
  return finish(*page);
}

std::optional<gfx::Bitmap> namePage(const std::filesystem::path& file, bool isFolder) {
  auto page = blankPage(kPageWidth, kPageHeight);
  if (!page)
    return std::nullopt;
  // "report.pdf" becomes "PDF file"; a bare "." extension, or none at all, gives "File".
  std::string kind = "Folder";
  if (!isFolder) {
    std::string extension = file.extension().string();
    if (extension.size() > 1) {
      extension.erase(0, 1);
      std::transform(extension.begin(), extension.end(), extension.begin(),
                     [](unsigned char c) { return char(std::toupper(c)); });
      kind = extension + " file";
    } else {
      kind = "File";
    }
  }
  std::string name = file.filename().string();
  // Pango needs UTF-8, so a name in another encoding is replaced by GLib's display form of it.
  if (!g_utf8_validate(name.c_str(), gssize(name.size()), nullptr)) {
    gchar* shown = g_filename_display_name(name.c_str());
    name = shown;
    g_free(shown);
  }
  // The extension can hold non-UTF-8 bytes too; in that case only the generic kind is shown.
  if (!g_utf8_validate(kind.c_str(), gssize(kind.size()), nullptr))
    kind = "File";
  drawText(page->context.get(), kind, "Sans Bold 40", 32, kPageHeight * 0.38, kPageWidth - 64,
           PANGO_ALIGN_CENTER, 0.45);
  drawText(page->context.get(), name, "Sans 28", 32, kPageHeight * 0.5, kPageWidth - 64,
           PANGO_ALIGN_CENTER, 0.1);
  return finish(*page);
}

bool looksLikeText(const Bytes& bytes) {
  if (std::find(bytes.begin(), bytes.end(), 0) != bytes.end())
    return false;
  const char* end = nullptr;
  const auto* text = reinterpret_cast<const char*>(bytes.data());
  // A multi-byte character cut at the end of what was read still counts as text.
  g_utf8_validate(text, gssize(bytes.size()), &end);
  // Passes when the valid UTF-8 prefix stops within the last three bytes: of 100 bytes, a prefix
  // of 97 passes (101 > 100), and one of 96 fails.
  return size_t(end - text) + 4 > bytes.size();
}

} // namespace

std::optional<gfx::Bitmap> derivedPicture::forFile(const std::filesystem::path& file) {
  std::error_code ec;
  const auto status = std::filesystem::status(file, ec);
  // A missing file, or one whose status cannot be read, gives nullopt rather than a name page.
  if (ec || !std::filesystem::exists(status))
    return std::nullopt;
  if (std::filesystem::is_directory(status))
    return namePage(file, true);
  const auto head = storage::readFilePrefix(file, kTextBytes);
  if (!head)
    return std::nullopt;
  static constexpr std::string_view kPDFMagic = "%PDF-";
  if (head->size() >= kPDFMagic.size() &&
      std::equal(kPDFMagic.begin(), kPDFMagic.end(), head->begin())) {
    // The whole PDF is read, up to kMaxPDFBytes; a failed read or a failed render falls through to
    // the name page.
    if (const auto whole = storage::readFileBounded(file, kMaxPDFBytes))
      if (auto page = pdfPage(*whole))
        return page;
  } else if (!head->empty() && looksLikeText(*head)) {
    // An empty file skips the text test and gets a name page.
    return textPage(std::string(head->begin(), head->end()));
  }
  return namePage(file, false);
}
