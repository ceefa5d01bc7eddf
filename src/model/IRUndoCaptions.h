#pragma once

#include "base/LocalText.h"
#include "model/undoItem.h"

#include <string>

class IRDocument;

// The captions of undo steps, as the Edit menu shows them after "Undo" and "Redo": a change
// of one property in the form "Change <type> <property>" ("Change layer opacity", "Change
// Icon name"), with the property's readable name from the layer property table; what changes
// a whole record by its name ("Add Layer", "Paste Style", "Resize Layer").
//
// A caption is worked out afresh from the item and the document each time: the kind of record
// from the item's path, so it is the same before and after the record goes, and the same for
// undo and redo.
struct IRUndoCaptions {
  // The caption of one undo item of the document's history.
  static std::string caption(const IRDocument& document, const undoItem& item);

  static constexpr LocalText kCaptionChangeTypeProperty{"DocumentWindow.kCaptionChangeTypeProperty",
                                                        "Change <_type> <_property>"};
  static constexpr LocalText kCaptionIcon{"DocumentWindow.kCaptionIcon", "Icon"};
  static constexpr LocalText kCaptionTarget{"DocumentWindow.kCaptionTarget", "Target"};
  static constexpr LocalText kCaptionLayer{"DocumentWindow.kCaptionLayer", "layer"};
  static constexpr LocalText kCaptionStyleSheet{"DocumentWindow.kCaptionStyleSheet",
                                                "Change colors and gradients"};

  // Properties of targets; "name" (of icons and targets too) is the layer property's.
  static constexpr LocalText kCaptionIncludeInBuild{"IRUndoCaptions.kCaptionIncludeInBuild",
                                                    "inclusion in build"};
  static constexpr LocalText kCaptionExportOptions{"IRUndoCaptions.kCaptionExportOptions",
                                                   "export options"};
  static constexpr LocalText kCaptionLastStyle{"IRUndoCaptions.kCaptionLastStyle", "style"};

  // Changes of a whole record.
  static constexpr LocalText kCaptionAddLayer{"IRUndoCaptions.kCaptionAddLayer", "Add Layer"};
  static constexpr LocalText kCaptionDeleteLayer{"IRUndoCaptions.kCaptionDeleteLayer",
                                                 "Delete Layer"};
  static constexpr LocalText kCaptionMoveLayer{"IRUndoCaptions.kCaptionMoveLayer", "Move Layer"};
  static constexpr LocalText kCaptionResizeLayer{"IRUndoCaptions.kCaptionResizeLayer",
                                                 "Resize Layer"};
  static constexpr LocalText kCaptionRotateLayer{"IRUndoCaptions.kCaptionRotateLayer",
                                                 "Rotate Layer"};
  static constexpr LocalText kCaptionReorderLayers{"IRUndoCaptions.kCaptionReorderLayers",
                                                   "Reorder Layers"};
  static constexpr LocalText kCaptionChangeStyle{"IRUndoCaptions.kCaptionChangeStyle",
                                                 "Change Style"};
  static constexpr LocalText kCaptionResetStyle{"IRUndoCaptions.kCaptionResetStyle", "Reset Style"};
  static constexpr LocalText kCaptionPasteStyle{"IRUndoCaptions.kCaptionPasteStyle", "Paste Style"};
  static constexpr LocalText kCaptionRemoveIcon{"IRUndoCaptions.kCaptionRemoveIcon", "Remove Icon"};
  static constexpr LocalText kCaptionRemoveTarget{"IRUndoCaptions.kCaptionRemoveTarget",
                                                  "Remove Target"};
  static constexpr LocalText kCaptionChangeImage{"IRUndoCaptions.kCaptionChangeImage",
                                                 "Change Image"};
};
