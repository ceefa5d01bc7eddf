#pragma once

#include "base/Error.h"
#include "base/LocalText.h"
#include "base/Value.h"

#include <filesystem>
#include <string>
#include <vector>

class IRDocument;
class pngQuantiser;

// Saving the current target as one PNG or TIFF image at any pixel size and resolution, with
// the settings the export panel keeps in the document (`exportBitmapSettings`).
class IRBitmapExport {
public:
  // "public.png", "public.tiff".
  static const std::vector<std::string>& supportedFormats();
  // The panel's first settings: PNG, "1024" x "1024" at "72" dpi, compression on.
  static DictionaryPtr defaultSettings();
  // The image properties handed to the encoder: "{PNG}" -> Software; "{TIFF}" -> the
  // resolution, Software and HostComputer, with "Compression" 5 when compressing; nil for
  // other formats.
  static DictionaryPtr imageProperties(const std::string& format, int dpi, bool compress);

  // Renders the document's current target for building at the settings' size and resolution
  // and saves it in the settings' format (the defaults while the document has none). A PNG
  // with "compress" then goes through the quantiser. A fully opaque PNG has no alpha
  // channel. When nothing was saved the editor says `unableToSaveMessage`; the error gives
  // the real cause (for a file that cannot be written, the system's
  // reason with the file's path).
  static Result<void> exportAsBitmapImage(IRDocument& document, const std::filesystem::path& file,
                                          const pngQuantiser& quantiser);

  // "Unable to save the image to "<name>"." and the explanation below it.
  static std::string unableToSaveMessage(const std::string& fileName);

  static constexpr LocalText kUnableToSave{"IRExportPanel.kUnableToSave",
                                           "Unable to save the image to \"<name>\"."};
  static constexpr LocalText kUnableToSaveExplanation{
      "IRExportPanel.kUnableToSaveExplanation",
      "At this in the program, it's unable to retrieve an error code or message. Please try "
      "again and try choosing a different location or file format."};
};
