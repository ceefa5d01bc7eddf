/*
 * Collects warnings for one target before it is drawn by walking its layers and checking each
 * visible user-image layer. A layer whose image ID has no valid picture in the document's image
 * store gets a "does not hold" line. Otherwise the picture is checked by
 * pictureArgument::softnessWarning against largestSide. Every line starts with the icon and target
 * names.
 */
#include "cli/layerWarnings.h"

#include "cli/pictureArgument.h"

#include "model/IRDocument.h"
#include "model/IRIconDescription.h"
#include "model/IRImageContainer.h"
#include "model/IRTargetDescription.h"
#include "model/IRUserImageLayer.h"
#include "picture/DKPicture.h"

std::vector<std::string> layerWarnings(IRDocument& document, IRIconDescription& icon,
                                       IRTargetDescription& target, int largestSide) {
  std::vector<std::string> warnings;
  const std::string where = "icon '" + icon.name() + "', target " + target.name() + ": ";
  for (const auto& layer : target.allLayers()) {
    // Layers of other kinds fail the cast and are skipped, as are hidden image layers.
    const auto image = std::dynamic_pointer_cast<IRUserImageLayer>(layer);
    if (!image || image->hidden())
      continue;
    const auto* record = document.imageStore.find(image->imageID());
    // Both the store record and what it points to are checked before the picture is asked for; a
    // missing record, empty record or invalid picture all lead to the same warning.
    const auto picture = record && *record ? (*record)->NSImage() : nullptr;
    const std::string named = "layer '" + layer->name() + "'";
    if (!picture || !picture->isValid())
      warnings.push_back(where + named + " shows the image '" + image->imageID() +
                         "', which the document does not hold; it is drawn without it");
    else if (const auto soft = pictureArgument::softnessWarning(*picture, largestSide))
      warnings.push_back(where + "the image of " + named + " " + *soft);
  }
  return warnings;
}
