#pragma once

#include "base/Value.h"
#include "codec/ImageCodec.h"
#include "picture/DKPicture.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

// Encoding pictures into image files and data, with resolution metadata.
namespace DensityKit4 {

// Text shown to the user when no encoder exists for a type identifier.
std::string exporterFailureMessage(std::string_view typeIdentifier);

// Receives texts meant for the user (message boxes). The application installs one; without
// it the texts only reach the diagnostics. Safe to call from any thread; the handler runs on
// the calling thread. Returns the previous handler.
using UserMessageHandler = std::function<void(const std::string& text)>;
UserMessageHandler setUserMessageHandler(UserMessageHandler handler);

// The image (a picture's largest representation, or a bitmap) encoded in the format of the
// type identifier: "public.png", "public.tiff" or "public.jpeg". Options read:
//   "kCGImageDestinationLossyCompressionQuality"  0-1, JPEG quality (default 0.9)
//   "{PNG}" / "{TIFF}" -> "Software"               written as the software name
//   "{TIFF}" -> "Compression" (or top level)       5: LZW
//   "{TIFF}" -> "HostComputer"                     written as the host computer
//   "{PNG}" / "{TIFF}" -> "XResolution", "YResolution"
// The resolution is otherwise the picture's own (its DPIWidth and DPIHeight). An unknown type
// logs "DensityKit4.GetDataWithOptions no encoder for the type ..." and sends
// exporterFailureMessage to the user message handler; nothing is returned then, nor when the
// picture is invalid or empty.
std::optional<gfx::ByteBuffer> GetDataWithOptions(const DKPicture& picture,
                                                  std::string_view typeIdentifier,
                                                  const DictionaryPtr& options);
std::optional<gfx::ByteBuffer> GetDataWithOptions(const gfx::Bitmap& bitmap,
                                                  gfx::ImageResolution dpi,
                                                  std::string_view typeIdentifier,
                                                  const DictionaryPtr& options);

// Encodes with GetDataWithOptions and replaces the file atomically (a temporary file in the
// same folder, renamed over it). A write failure logs "DensityKit4.saveWithOptions " and the
// error's text; every failure returns false and leaves an existing file as it was.
bool saveWithOptions(const DKPicture& picture, const std::string& path,
                     std::string_view typeIdentifier, const DictionaryPtr& options);

// Whole points of the picture's largest pixel size at its resolution, relative to
// `baseResolution` (72: a 256-pixel picture at 144 dpi is 128 points).
int pointWidth(const DKPicture& picture, double baseResolution = 72);
int pointHeight(const DKPicture& picture, double baseResolution = 72);

} // namespace DensityKit4
