#pragma once

#include "base/Error.h"
#include "base/Value.h"
#include "model/IRKeys.h"

#include <string>
#include <utility>

class IRDocument;
class IRTargetLayer;

// Setting layer properties from the command line: the keys, kinds and ranges are the model's
// property table (IRLayerProperties). A value is taken only when the layer's kind stores that
// key and the value is one a document read from disk could hold and mean.
namespace layerProperties {

// "KEY=VALUE" for that layer: the key and the value to store, or the reason it is refused
// (an unknown key, with the keys the layer has; a value of the wrong kind or out of range; a
// fill or image the document does not hold).
Result<std::pair<std::string, Value>> parse(const IRDocument& document, const IRTargetLayer& layer,
                                            const std::string& assignment);

// The keys of a layer kind, for messages and the help ("name, hidden, opacity, ...").
std::string keysOf(IRKeys::layerType kind);

// A paragraph for the help: the keys of each layer kind and what their values mean.
std::string helpText();

} // namespace layerProperties
