/*
 * Implements the templates listing. After ParsedCommand handles the command's empty option set, it
 * walks each built-in base icon, that icon's targets and each target's available styles, marking
 * with '*' the style equal to the target's last selected style. It then prints each fill of the
 * default style sheet with its kind and colours. padded keeps the columns aligned and hexColor
 * gives the colour text.
 */
#include "cli/CommandSpec.h"
#include "cli/commands.h"
#include "cli/lookup.h"

#include "model/IRFiller.h"
#include "model/IRIconDescription.h"
#include "model/IRKeys.h"
#include "model/IRTargetDescription.h"
#include "model/IRTargetStyle.h"

#include <cmath>
#include <cstdio>
#include <ostream>

namespace {

std::string hexColor(const std::optional<RGBAColor>& color) {
  if (!color)
    return "none";
  // Each channel is scaled to 0..255 and rounded, so 0.5 gives 128. An alpha below 1 adds a fourth
  // pair, so half-transparent white prints #FFFFFF80.
  const auto byte = [](double c) { return int(std::lround(c * 255)); };
  char text[16];
  std::snprintf(text, sizeof text, "#%02X%02X%02X", byte(color->red), byte(color->green),
                byte(color->blue));
  std::string out = text;
  if (color->alpha < 1) {
    std::snprintf(text, sizeof text, "%02X", byte(color->alpha));
    out += text;
  }
  return out;
}

std::string padded(const std::string& text, size_t width) {
  // Text as long as the column or longer still gets one trailing space, so it never runs into the
  // next column.
  return text.size() >= width ? text + " " : text + std::string(width - text.size(), ' ');
}

} // namespace

const CommandSpec kTemplatesCommand{
    "templates",
    "List the built-in icons, their targets and styles, and the default fills",
    "Lists the built-in icons in order, each with its targets and the styles offered for each "
    "target (the style the template applies is marked with '*'), then the default fills with "
    "their colours. Style IDs are what other commands take with --style.",
    {},
    {}};

int templatesCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  const ParsedCommand line(kTemplatesCommand, args, out, err);
  if (const auto status = line.done())
    return *status;

  for (const auto& icon : IRKeys::baseIcons()) {
    out << icon->name() << "  (" << iconKindWord(icon->type()) << " icon, ID " << icon->ID()
        << ")\n";
    for (const auto& target : icon->allTargets()) {
      out << "  " << padded(target->name(), 9) << "target " << target->ID() << ", style path "
          << target->stylePath() << "\n";
      for (const auto& style : IRKeys::availableStyles(target->stylePath())) {
        const bool applied = style->ID() == target->lastSelectedStyleID();
        out << "    " << (applied ? "* " : "  ") << padded(style->ID(), 24) << style->name()
            << "\n";
      }
    }
  }
  out << "\nDefault fills\n";
  for (const auto& [id, fill] : IRKeys::defaultStyleSheet()) {
    out << "  " << padded(id, 20) << padded(fill->name(), 21) << padded(fillKind(fill->type()), 16)
        << hexColor(fill->primaryColor());
    // Only non-solid fills print a second colour and a direction.
    if (fill->type() != IRKeys::fillType::solid)
      out << " to " << hexColor(fill->secondaryColor()) << ", " << fill->direction() << " degrees";
    out << "\n";
  }
  return 0;
}
