#pragma once

#include "base/errors.h"
#include "model/IRDocument.h"
#include "model/IRIconDescription.h"
#include "model/IRKeys.h"
#include "model/IRTargetDescription.h"
#include "model/IRTargetLayer.h"
#include "model/undoController.h"

#include <memory>
#include <regex>
#include <string>

inline bool isUpperCaseUUID(const std::string& text) {
  static const std::regex pattern("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$");
  return std::regex_match(text, pattern);
}

// A document with one icon "ICON" whose target "MACO" holds plain layers "L0".."Ln-1"; the
// undo controller's clock is the test's `now`.
struct StackFixture {
  IRDocument document;
  std::shared_ptr<undoController> undo = document.undo;
  double now = 1000;
  std::shared_ptr<IRIconDescription> icon;
  std::shared_ptr<IRTargetDescription> target;

  explicit StackFixture(int layers) {
    undo->ticks = [this] { return now; };
    DictionaryArray stack;
    for (int i = 0; i < layers; ++i)
      stack.push_back(Dictionary::make({{"ID", "L" + std::to_string(i)}, {"type", 0}}));
    const DictionaryPtr targetDict =
        Dictionary::make({{"ID", "MACO"}, {"type", 0}, {"layers", std::move(stack)}});
    icon = std::make_shared<IRIconDescription>(
        Dictionary::make({{"ID", "ICON"}, {"type", 0}, {"targets", DictionaryArray{targetDict}}}),
        false);
    document.listIcons({icon});
    target = icon->target(0);
    document.selectTarget(target);
  }

  // The layer IDs bottom first, as stored in the dictionary.
  std::string order() const {
    std::string out;
    for (const DictionaryPtr& layer : *target->dictionaryValue()->at("layers").asArray())
      out += (out.empty() ? "" : ",") + layer->at("ID").asString();
    return out;
  }
};
