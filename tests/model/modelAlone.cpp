// Links against sigil_model alone: every model header declares only what the model defines, so
// a program that uses the document, its records and its undo needs no other library. The
// test runs it; a declaration whose definition lives in a higher level fails to link here.
#include "model/IRDocument.h"
#include "model/IRFiller.h"
#include "model/IRIconDescription.h"
#include "model/IRImageContainer.h"
#include "model/IRTargetDescription.h"
#include "model/IRTextLayer.h"
#include "model/IRUserImageLayer.h"

#include <cstdio>

int main() {
  IRDocument document;
  document.newFile();
  const auto layer = document.addLayer(IRDocument::addLayerChoice::textLabel);
  if (!layer || layer->kind() != IRKeys::layerType::text)
    return 1;
  layer->setValue("opacity", 0.5);
  const std::string caption = document.undo->undoCaption();
  document.undo->performUndo();
  document.undo->performUndo();
  if (document.currentTarget()->layerViaID(layer->ID()))
    return 2; // the addition was undone
  const auto found = document.findObject(document.icons().front()->path());
  std::printf("%s: %zu icons, %s\n", found ? "found" : "missing", document.icons().size(),
              caption.c_str());
  return found ? 0 : 3;
}
