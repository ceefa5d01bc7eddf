#pragma once

#include "model/IRKeys.h"

#include <memory>
#include <optional>
#include <string>

class IRDocument;
class IRIconDescription;
class IRTargetDescription;
class IRTargetStyle;

// Finds what a user names on the command line. Icons by name ("My App"), ID, or kind word
// (application, folder, disk, document, custom, web); targets by ID ("MACO") or name
// ("macOS"); styles by ID. Nil when nothing matches.
std::shared_ptr<IRIconDescription> findIcon(const IRDocument& document, const std::string& text);
std::shared_ptr<IRTargetDescription> findTarget(IRIconDescription& icon, const std::string& text);
std::shared_ptr<IRTargetStyle> findStyle(const IRStyleList& styles, const std::string& id);

const char* iconKindWord(IRKeys::iconType type);
// "solid", "linear gradient" or "radial gradient".
const char* fillKind(IRKeys::fillType type);

// Makes the named icon and its named target current and, when a style is named, switches the
// target to it as a click on the style would. An error message for the user, empty on success.
std::string selectIconTargetStyle(IRDocument& document, const std::string& iconText,
                                  const std::string& targetText,
                                  const std::optional<std::string>& styleID);
