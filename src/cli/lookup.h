#pragma once

#include "base/Error.h"
#include "model/IRKeys.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class IRDocument;
class IRIconDescription;
class IRTargetDescription;
class IRTargetLayer;
class IRTargetStyle;

// Finds what a user names on the command line, in any letter case: icons by name ("My App"),
// ID, the template's ID ('sigilcraft templates' lists them: "app", "Fold", ...) or kind word
// (application, folder, disk, document, custom, web); targets by ID ("MACO") or name
// ("macOS"); styles by ID among those offered for the target. When nothing matches, the error
// says so and lists what may be named.
Result<std::shared_ptr<IRIconDescription>> findIcon(const IRDocument& document,
                                                    const std::string& text);
Result<std::shared_ptr<IRTargetDescription>> findTarget(IRIconDescription& icon,
                                                        const std::string& text);
// What an icon answers to: its name, its ID, and the ID and kind word of its kind's template.
std::vector<std::string> iconKeys(const IRIconDescription& icon);
// A layer by ID or name.
Result<std::shared_ptr<IRTargetLayer>> findLayer(IRTargetDescription& target,
                                                 const std::string& text);
Result<std::shared_ptr<IRTargetStyle>> findStyle(IRTargetDescription& target,
                                                 const std::string& text);

// Whether two texts are equal ignoring the letter case of ASCII letters.
bool sameWord(std::string_view a, std::string_view b);

const char* iconKindWord(IRKeys::iconType type);
// "solid", "linear gradient" or "radial gradient".
const char* fillKind(IRKeys::fillType type);

// Makes the named icon and its named target current and, when a style is named, switches the
// target to it as a click on the style would. An error message for the user, empty on success.
std::string selectIconTargetStyle(IRDocument& document, const std::string& iconText,
                                  const std::string& targetText,
                                  const std::optional<std::string>& styleID);
