#pragma once

#include "iconfile/IconElement.h"
#include "iconfile/IconPicture.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>

// JPEG 2000 (a JP2 file or a bare codestream) to a picture at 72 dpi. Images of more than
// kMaxJPEG2000Pixels pixels are refused before decoding: icon files hold them up to 1024 x 1024,
// and the decoder keeps each component as 32-bit samples whatever the data's length.
// `failure` receives a short reason.
inline constexpr std::uint64_t kMaxJPEG2000Pixels = std::uint64_t(2048) * 2048;

bool isJPEG2000Data(std::span<const std::uint8_t> data);
// The size the data's header declares, read without decoding a sample; none when the data is
// no JPEG 2000 or declares what decodeJPEG2000 refuses.
std::optional<IconSize> jpeg2000Size(std::span<const std::uint8_t> data);
std::optional<IconPicture> decodeJPEG2000(std::span<const std::uint8_t> data, std::string& failure);
