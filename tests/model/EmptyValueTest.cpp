// One rule of every record's typed writes: writing the empty value of a property (false, "",
// no colour, an empty list) removes its key, so a saved document never carries it.
#include "ModelFixtures.h"

#include "model/IRFiller.h"
#include "model/IRImageContainer.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// One property of one record kind: make builds a record that already holds the key, writeEmpty
// calls the typed setter with that property's empty value, and key names the entry that must
// disappear.
struct EmptyWriteCase {
  const char* name;
  std::function<std::shared_ptr<dictionaryWrapper>()> make; // a record holding the key
  std::function<void(dictionaryWrapper&)> writeEmpty;
  const char* key;
};

class EmptyValueWrite : public ::testing::TestWithParam<EmptyWriteCase> {};

TEST_P(EmptyValueWrite, RemovesTheKey) {
  const EmptyWriteCase& c = GetParam();
  const auto record = c.make();
  ASSERT_TRUE(record->dictionaryValue()->hasKey(c.key)) << "the case starts without the key";
  // The size is taken beforehand, so the check below fails if the setter removes or adds any other
  // key.
  const size_t before = record->dictionaryValue()->size();
  c.writeEmpty(*record);
  EXPECT_FALSE(record->dictionaryValue()->hasKey(c.key));
  EXPECT_EQ(record->dictionaryValue()->size(), before - 1) << "only that key goes";
}

// A bare layer with the key set to true, so writing false is the empty write.
std::shared_ptr<IRTargetLayer> layerWith(const char* key) {
  return std::make_shared<IRTargetLayer>(Dictionary::make({{"ID", "x"}, {key, true}}), false);
}

// A gradient that holds both colours and a direction, so clearing one colour leaves the other keys
// in place and the size check stays exact.
std::shared_ptr<IRFiller> gradient() {
  return std::make_shared<IRFiller>("g", "g", IRKeys::fillType::linearGradient,
                                    RGBAColor{1, 0, 0, 1}, RGBAColor{0, 0, 1, 1}, 90);
}

// Each case's name field becomes the test's suffix, such as RemovesTheKey/hidden.
INSTANTIATE_TEST_SUITE_P(
    Writes, EmptyValueWrite,
    ::testing::Values(
        EmptyWriteCase{"imageName",
                       [] {
                         return std::make_shared<dictionaryWrapper>(
                             Dictionary::make({{"ID", "r"}, {"imageName", "APPL"}}), false);
                       },
                       [](dictionaryWrapper& r) { r.setImageName(""); }, "imageName"},
        EmptyWriteCase{
            "hidden", [] { return layerWith("hidden"); },
            [](dictionaryWrapper& r) { static_cast<IRTargetLayer&>(r).setHidden(false); },
            "hidden"},
        EmptyWriteCase{"clipped", [] { return layerWith("clipped"); },
                       [](dictionaryWrapper& r) {
                         static_cast<IRTargetLayer&>(r).setClippedToPrevious(false);
                       },
                       "clipped"},
        EmptyWriteCase{
            "primaryColor", [] { return gradient(); },
            [](dictionaryWrapper& r) { static_cast<IRFiller&>(r).setPrimaryColor(std::nullopt); },
            "primaryColor"},
        EmptyWriteCase{
            "secondaryColor", [] { return gradient(); },
            [](dictionaryWrapper& r) { static_cast<IRFiller&>(r).setSecondaryColor(std::nullopt); },
            "secondaryColor"},
        EmptyWriteCase{
            "exportOptions",
            [] {
              auto target = std::make_shared<IRTargetDescription>(
                  Dictionary::make({{"ID", "MACO"}, {"type", 0}}), false);
              // The key is written through the setter first, so writing an empty list has
              // something to remove.
              target->setExportOptions({Dictionary::make({{"fileName", "icon"}})});
              return target;
            },
            [](dictionaryWrapper& r) { static_cast<IRTargetDescription&>(r).setExportOptions({}); },
            "exportOptions"},
        EmptyWriteCase{
            "bookmark",
            [] {
              return std::make_shared<IRImageContainer>(
                  Dictionary::make({{"ID", "i"}, {"bookmark", "cvbookmark:00"}}), false);
            },
            [](dictionaryWrapper& r) { static_cast<IRImageContainer&>(r).setBookmarkText(""); },
            "bookmark"}),
    [](const auto& param) { return std::string(param.param.name); });

} // namespace
