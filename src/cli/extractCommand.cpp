/*
 * Implements the extract command: it opens an icon file, decodes each image in the file's order,
 * writes it as a PNG into the output folder and prints each written path. Names come from the
 * image's identifier made file-name safe, plus its size and a dark mark, with a count per name so
 * that repeated names do not overwrite each other. A picture is dropped once written. The decode
 * budget stops the run when it is exceeded. Images that fail to decode or to write are reported
 * and skipped with status 1.
 */
#include "base/diagnosticSummary.h"
#include "cli/CommandSpec.h"
#include "cli/commands.h"
#include "cli/iconFileArgument.h"
#include "cli/output.h"
#include "iconfile/iconFileSummary.h"

#include "base/atomicWrite.h"
#include "codec/ImageCodec.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <ostream>

namespace {

// Keeps a file name inside the output folder whatever the identifier holds.
std::string safeName(const std::string& identifier) {
  // Each byte outside printable ASCII, and each slash, backslash or colon, becomes one underscore,
  // so a two-byte UTF-8 letter gives "__". An empty name, "." and ".." get a leading underscore
  // ("_", "_.", "_..") so they never name the folder or its parent.
  std::string out;
  for (const char c : identifier) {
    const auto u = static_cast<unsigned char>(c);
    out += (u < 0x20 || u >= 0x7F || c == '/' || c == '\\' || c == ':') ? '_' : c;
  }
  if (out.empty() || out == "." || out == "..")
    out = "_" + out;
  return out;
}

} // namespace

const CommandSpec kExtractCommand{
    "extract",
    "Write every image of an .icns or .ico file as PNG (-o DIR)",
    "Decodes every image of an icon file (.icns or .ico) and writes it to DIR as a PNG named "
    "<identifier>-<width>x<height>.png (with -2, -3 ... when two images share identifier and "
    "size; images of a dark-appearance set end in -dark). Each PNG holds the pixels exactly as "
    "the file stores them. DIR is created when missing.",
    {{"FILE", "the .icns or .ico file", true, "no file given"}},
    {{"-o,--output", "DIR", "where to write the PNG files", false, true}}};

int extractCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  const ParsedCommand line(kExtractCommand, args, out, err);
  if (const auto status = line.done())
    return *status;
  const std::string file = *line.argument(0);
  const std::string folder = *line.value("--output");

  const diagnosticSummary problems(iconReader::kUnknownChunkLog);
  const auto reader = openIconFileArgument(line, file);
  if (!reader || !hasImages(line, file, *reader, problems))
    return 1;
  if (const auto reason = unwritableFolderReason(folder))
    return line.fail("cannot write into '" + folder + "': " + *reason, 1);
  printRemarks(line, file, *reader);

  int status = 0;
  std::map<std::string, int> used;
  int extracted = 0;
  for (const IconElementPtr& element : reader->elements) {
    const std::string id = element->identifierText();
    const IconPicturePtr picture = reader->decodedPicture(*element);
    // The budget is checked after each decode; once it is exceeded the run ends at once with
    // status 1, and the PNGs already written stay.
    if (reader->decodeBudget.exceeded()) {
      err << "sigilcraft extract: stopped before \"" << safeName(id)
          << "\": " << iconReader::budgetMessage() << "\n";
      return 1;
    }
    if (!picture) {
      err << "sigilcraft extract: the image \"" << safeName(id)
          << "\" cannot be decoded; skipped\n";
      status = 1;
      continue;
    }
    const std::string stem = safeName(id) + "-" + std::to_string(picture->width()) + "x" +
                             std::to_string(picture->height()) + (element->dark ? "-dark" : "");
    // Counts per stem: the first "icon-256x256" is written under that name and the second as
    // "icon-256x256-2.png".
    const int n = ++used[stem];
    const std::filesystem::path path =
        std::filesystem::path(folder) / (stem + (n > 1 ? "-" + std::to_string(n) : "") + ".png");
    gfx::PNGEncodeOptions options;
    options.dpi = picture->dpi;
    // Straight pixels as stored: a premultiplied copy would change the colour of nearly
    // transparent ones.
    const auto png = picture->straight ? gfx::encodePNG(*picture->straight, options)
                                       : gfx::encodePNG(picture->bitmap, options);
    // Written pixels are not kept: only the budget remembers them.
    element->hostPicture.reset();
    // A new file renamed over the name: a link there is replaced, never followed.
    const auto written = png ? writeOutputFile(path, *png)
                             : Result<void>(Error{ErrorCode::Corrupt, "extract",
                                                  "cannot encode '" + path.string() + "'"});
    if (!written) {
      line.fail(written.error().message, 1);
      status = 1;
      continue;
    }
    out << path.string() << "\n";
    ++extracted;
  }
  if (extracted == 0 && status == 0)
    return line.fail("'" + file + "' holds no image that can be extracted", 1);
  // Damage met while reading raises the status to 1 even when every image was written.
  return std::max(status, damageStatus(line, file, problems));
}
