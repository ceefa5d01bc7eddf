#pragma once

#include <string>
#include <vector>

class IRDocument;
class IRIconDescription;
class IRTargetDescription;

// What the user should know before a target is drawn: a visible layer whose image the
// document does not hold (the icon comes out without it) and a bitmap smaller than half of
// `largestSide`, the largest size drawn (it will look soft). One line each, naming the icon,
// the target and the layer.
std::vector<std::string> layerWarnings(IRDocument& document, IRIconDescription& icon,
                                       IRTargetDescription& target, int largestSide);
