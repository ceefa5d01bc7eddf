#pragma once

#include "base/Color.h"

#include <string>

namespace gfx {
class Graphics;
}

// Draws one line of plain text for contact sheets and galleries: `size` pixels high, centred
// horizontally on `centerX`, its top at `top` (top-left picture coordinates).
void drawCaption(gfx::Graphics& graphics, const std::string& text, double centerX, double top,
                 double size, const RGBAColor& color);
