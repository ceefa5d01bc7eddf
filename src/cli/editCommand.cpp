/*
 * Carries out `edit`: parses the arguments against kEditCommand, refuses empty or contradictory
 * option sets, opens the document, then resolves the icon, the target, the style and the layer and
 * applies the changes through IRDocument's operations and setValue. Every check that can refuse
 * returns through a.fail before the save, so a refused request leaves the file as it was. The
 * changes run in a fixed order: selection and style, then export options, then layers, and the
 * rename last, just before saving. kLayerChoices ties each --add-layer word to an IRDocument
 * choice and also feeds the help text and layerKindWords.
 */
#include "cli/CommandSpec.h"
#include "cli/commands.h"
#include "cli/exportEdits.h"
#include "cli/layerProperties.h"
#include "cli/lookup.h"

#include "engine/IRExportOptions.h"
#include "model/IRDocument.h"
#include "model/IRIconDescription.h"
#include "model/IRTargetDescription.h"
#include "model/IRTargetLayer.h"
#include "model/IRTargetStyle.h"
#include "storage/IRDocumentStorage.h"
#include "storage/PropertyList.h"

#include <filesystem>
#include <ostream>

namespace fs = std::filesystem;

namespace {

// Pairs a word accepted on the command line with the document's layer choice.
struct layerChoice {
  const char* word;
  IRDocument::addLayerChoice choice;
};
// The order here is the order the help text, the error message and the completion list show.
constexpr layerChoice kLayerChoices[] = {
    {"circle", IRDocument::addLayerChoice::circle},
    {"rounded-rectangle", IRDocument::addLayerChoice::roundedRectangle},
    {"rounded-square", IRDocument::addLayerChoice::roundedSquare},
    {"windows-tile", IRDocument::addLayerChoice::windowsTile},
    {"text", IRDocument::addLayerChoice::textLabel},
    {"shared-background", IRDocument::addLayerChoice::sharedBackground},
    {"shared-logo", IRDocument::addLayerChoice::sharedLogo},
    {"shared-badge", IRDocument::addLayerChoice::sharedBadge},
    {"shared-label", IRDocument::addLayerChoice::sharedLabel},
    {"shared-file-type", IRDocument::addLayerChoice::sharedFileType},
};

// Gives "circle, rounded-rectangle, ..." for the help and for the message refusing an unknown
// kind.
std::string layerChoiceWords() {
  std::string words;
  for (const layerChoice& c : kLayerChoices)
    words += (words.empty() ? "" : ", ") + std::string(c.word);
  return words;
}

// Any of these needs --target; --rename and --icon do not.
const char* const kTargetOptions[] = {"--style",     "--export-format", "--sizes",
                                      "--file-name", "--layer",         "--set",
                                      "--add-layer", "--remove-layer"};

// Applies the export changes asked for to the target's options, in one undoable write.
std::optional<std::string> editExportOptions(const ParsedCommand& a, IRTargetDescription& target) {
  // With none of the three options given, the export options are not read or rewritten at all.
  if (!a.has("--export-format") && !a.has("--sizes") && !a.has("--file-name"))
    return std::nullopt;
  Result<DictionaryArray> jobs = IRExportOptions::exportOptions(target);
  // Format first, so that --sizes and --file-name act on the job list the new format gives. Each
  // later step runs only while jobs still holds a value, so the first error skips the rest and is
  // the one returned.
  if (const auto format = a.value("--export-format"))
    jobs = exportEdits::withFormat(target.type(), *jobs, *format);
  if (const auto sizes = a.value("--sizes"); jobs && sizes)
    jobs = exportEdits::withSizes(target.type(), *jobs, *sizes);
  if (const auto name = a.value("--file-name"); jobs && name)
    jobs = exportEdits::withFileName(*jobs, *name);
  if (!jobs)
    return jobs.error().message;
  // Written only after every step succeeded, as one value.
  target.setValue("exportOptions", Value(*jobs));
  return std::nullopt;
}

// Adds, removes and sets layers, each through the document's undoable operations.
std::optional<std::string> editLayers(const ParsedCommand& a, IRDocument& document,
                                      IRTargetDescription& target, std::ostream& out) {
  // Filled by --add-layer, then replaced by --layer if both are given, so --set changes the named
  // layer in that case.
  std::shared_ptr<IRTargetLayer> layer;
  if (const auto kind = a.value("--add-layer")) {
    const layerChoice* found = nullptr;
    // Compared with sameWord, and the loop does not stop at a match, so the last matching entry is
    // used.
    for (const layerChoice& c : kLayerChoices)
      if (sameWord(c.word, *kind))
        found = &c;
    if (!found)
      return "no layer kind '" + *kind + "'; the kinds: " + layerChoiceWords();
    // addLayer takes no target, so it acts on the document's selection, which editCommand sets
    // with selectIcon and selectTarget before calling here.
    layer = document.addLayer(found->choice);
    if (!layer)
      return "the layer could not be added";
    out << layer->value("ID").toString("") << "\n"; // for a script's next --layer
  }
  if (const auto name = a.value("--remove-layer")) {
    const auto removed = findLayer(target, *name);
    if (!removed)
      return removed.error().message;
    document.deleteConfirmedHandler(*removed);
  }
  if (const auto name = a.value("--layer")) {
    const auto named = findLayer(target, *name);
    if (!named)
      return named.error().message;
    layer = *named;
  }
  const auto assignments = a.values("--set");
  if (!assignments.empty() && !layer)
    return "--set changes the layer --layer names (or the one --add-layer adds)";
  // Every value is checked before the first is written: a refused one changes nothing.
  std::vector<std::pair<std::string, Value>> values;
  for (const std::string& assignment : assignments) {
    // Each assignment is checked against this layer's own keys and value kinds before anything is
    // written.
    auto parsed = layerProperties::parse(document, *layer, assignment);
    if (!parsed)
      return parsed.error().message;
    values.push_back(std::move(*parsed));
  }
  for (const auto& [key, value] : values)
    layer->setValue(key, value);
  return std::nullopt;
}

} // namespace

// The same words as kLayerChoices, in its order; completionOf offers them for the value name KIND.
std::vector<std::string> layerKindWords() {
  std::vector<std::string> words;
  for (const layerChoice& c : kLayerChoices)
    words.emplace_back(c.word);
  return words;
}

// The --add-layer description embeds layerChoiceWords(), so the help lists exactly the words the
// parser accepts.
const CommandSpec kEditCommand{
    "edit",
    "Change a document: styles, export options, icon names, layers",
    "Changes the document DOC and saves it (the stored model is replaced in one step, so the "
    "document is never half written). Every change goes through the same undoable operations "
    "as in the editor. Everything asked is checked before anything changes: a refused change "
    "leaves the document as it was.",
    {{"DOC", "the document", true, "a document is required"}},
    {{"--icon", "ICON",
      "the icon to change: a name, ID or kind (application, folder, disk, document, custom, "
      "web); default: the document's first icon"},
     {"--target", "TARGET",
      "the target to change (MACO, Wind, iOS, WFAV, SFRI, or its name); needed by every option "
      "below but --rename"},
     {"--rename", "NAME", "rename the icon"},
     {"--style", "STYLE", "switch the target to a style (see 'sigilcraft templates')"},
     {"--export-format", "icns|iconset",
      "macOS targets: build one .icns file or an .iconset folder of PNG files"},
     {"--sizes", "LIST", "build only the images of these pixel sizes (\"16,32,256\")"},
     {"--file-name", "NAME", "the name of the file or folder built (without extension)"},
     {"--add-layer", "KIND", "add a layer on top: " + layerChoiceWords() + "; prints its ID"},
     {"--remove-layer", "LAYER", "remove a layer, named by ID or name"},
     {"--layer", "LAYER", "the layer --set changes, by ID or name"},
     {"--set", "KEY=VALUE",
      "set a property of the layer, checked as a document read from disk is: the key must be "
      "one the layer has, the value of its kind and range",
      true},
     openAnywayOption()},
    layerProperties::helpText()};

int editCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  const ParsedCommand a(kEditCommand, args, out, err);
  // A status here means the parse already ended the command (help shown or a usage error), and
  // that status is returned unchanged.
  if (const auto status = a.done())
    return *status;
  bool targetWanted = false;
  // targetWanted becomes true as soon as any target option is present.
  for (const char* option : kTargetOptions)
    targetWanted = targetWanted || a.has(option);
  if (!targetWanted && !a.has("--rename"))
    return a.fail("nothing to change: give --rename, --style, --export-format, --sizes, "
                  "--file-name, --add-layer, --remove-layer or --layer with --set");
  if (a.has("--layer") && !a.has("--set"))
    return a.fail("nothing to change: --layer names the layer that --set changes");
  if (targetWanted && !a.has("--target"))
    return a.fail("--target names the target to change");
  // Checked before the document is opened, so an empty name or one holding control characters
  // fails without touching the file.
  if (const auto name = a.value("--rename"); name && (name->empty() || !plist::canHoldText(*name)))
    return a.fail("--rename takes a name without control characters");

  IRDocument document;
  const std::string path = *a.argument(0);
  if (!openDocumentArgument(document, path, a.has("--open-anyway"), "edit", err))
    return 1;
  // Without --icon the first icon is changed; a document without icons is refused below.
  std::shared_ptr<IRIconDescription> icon =
      document.icons().empty() ? nullptr : document.icons().front();
  if (const auto name = a.value("--icon")) {
    const auto found = findIcon(document, *name);
    if (!found)
      return a.fail(found.error().message);
    icon = *found;
  }
  if (!icon)
    return a.fail("the document has no icons");
  // Collects the keys each other icon answers to (its own list is replaced by an empty one) and
  // refuses a name equal to any of them. Renaming to "folder" fails, for example, while another
  // icon is of the folder kind.
  if (const auto name = a.value("--rename"))
    for (const auto& other : document.icons())
      for (const std::string& key : other == icon ? std::vector<std::string>{} : iconKeys(*other))
        if (sameWord(key, *name))
          return a.fail("another icon already answers to '" + *name +
                        "' (by its name, ID or kind); --icon could no longer tell them apart");
  // The icon and then the target are selected so that the document's operations (style switch,
  // adding a layer) act on them.
  document.selectIcon(icon);
  std::optional<std::string> problem;
  if (targetWanted) {
    const auto target = findTarget(*icon, *a.value("--target"));
    if (!target)
      return a.fail(target.error().message);
    document.selectTarget(*target);
    if (const auto styleID = a.value("--style")) {
      const auto style = findStyle(**target, *styleID);
      if (!style)
        return a.fail(style.error().message);
      // Only a style other than the target's last selected one is applied, so naming the current
      // style changes nothing.
      if ((*style)->ID() != (*target)->lastSelectedStyleID())
        document.selectStyle(**style);
    }
    // Layer edits run only if the export edits succeeded, so one problem is reported and nothing
    // else changes.
    problem = editExportOptions(a, **target);
    if (!problem)
      problem = editLayers(a, document, **target, out);
  }
  if (problem)
    return a.fail(*problem); // nothing was saved: the document on disk is as it was
  // Applied only after every other change was accepted.
  if (const auto name = a.value("--rename"))
    icon->setValue("name", *name);

  if (const auto saved = IRDocumentStorage::save(document, fs::path(path), false); !saved)
    return a.fail("cannot save '" + path + "': " + saved.error().message, 1);
  return 0;
}
