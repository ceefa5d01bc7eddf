// What a user may name on the command line: icons, targets and styles.
#include "cli/lookup.h"
#include "cli/commands.h"
#include "model/IRDocument.h"
#include "model/IRIconDescription.h"
#include "model/IRKeys.h"
#include "model/IRTargetDescription.h"
#include "model/IRTargetStyle.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

// One spelling a user may type, and the icon type it must find.
struct Named {
  std::string text;
  IRKeys::iconType icon;
};

TEST(Lookup, EveryTemplateIDNameAndKindNamesItsIconInAnyLetterCase) {
  IRDocument document;
  document.newFile();
  std::vector<Named> cases;
  for (const auto& base : IRKeys::baseIcons()) {
    // Each base icon may be named by its ID, its name or its kind word. Each is tried as given, in
    // upper case and in lower case.
    for (const std::string& text :
         {base->ID(), base->name(), std::string(iconKindWord(base->type()))}) {
      std::string upper = text, lower = text;
      for (char& c : upper)
        c = char(std::toupper(static_cast<unsigned char>(c)));
      for (char& c : lower)
        c = char(std::tolower(static_cast<unsigned char>(c)));
      for (const std::string& spelling : {text, upper, lower})
        cases.push_back({spelling, base->type()});
    }
  }
  // Asserts six base icons, each giving three texts in three spellings. Spellings that are already
  // all one case repeat and are still counted.
  ASSERT_EQ(cases.size(), 6u * 9u);
  for (const Named& c : cases) {
    const auto icon = findIcon(document, c.text);
    ASSERT_TRUE(icon) << c.text << ": " << icon.error().message;
    EXPECT_EQ((*icon)->type(), c.icon) << c.text;
  }
}

TEST(Lookup, TargetsByIDOrNameAndStylesByIDInAnyLetterCase) {
  IRDocument document;
  document.newFile();
  const auto app = *findIcon(document, "application");
  // Targets are found by ID or by name in any letter case: "macos" and "windows" find MACO and
  // Wind, and "ios" finds iOS.
  for (const auto& [text, id] :
       std::vector<std::pair<std::string, std::string>>{{"MACO", "MACO"},
                                                        {"maco", "MACO"},
                                                        {"macos", "MACO"},
                                                        {"WIND", "Wind"},
                                                        {"windows", "Wind"},
                                                        {"ios", "iOS"}}) {
    const auto target = findTarget(*app, text);
    ASSERT_TRUE(target) << text;
    EXPECT_EQ((*target)->ID(), id) << text;
  }
  const auto mac = *findTarget(*app, "MACO");
  // A style is found by its ID in any letter case.
  const auto style = findStyle(*mac, "MACCIRCLE");
  ASSERT_TRUE(style);
  EXPECT_EQ((*style)->ID(), "macCircle");
}

TEST(Lookup, WhatCannotBeFoundListsWhatCan) {
  IRDocument document;
  document.newFile();
  const auto icon = findIcon(document, "nothing");
  ASSERT_FALSE(icon);
  // A failed lookup's message lists every icon by name and by kind word.
  EXPECT_EQ(icon.error().message,
            "no icon named 'nothing'; the icons: 'My App', 'Folder', 'Disk', 'Document', "
            "'Web icon', 'Custom' (or by kind: application, folder, disk, document, web, custom)");
  const auto folder = *findIcon(document, "Fold");
  const auto target = findTarget(*folder, "iOS");
  ASSERT_FALSE(target);
  // The message names the icon and lists only the targets that icon has.
  EXPECT_EQ(target.error().message,
            "the icon 'Folder' has no target 'iOS'; its targets: MACO (macOS), Wind (Windows)");
  const auto style = findStyle(**findTarget(*folder, "Wind"), "macCircle");
  ASSERT_FALSE(style);
  std::string styles;
  // The expected list is built from availableStyles for the Windows target's style path, so only
  // win10Folder is fixed in this test.
  for (const auto& each : IRKeys::availableStyles((*findTarget(*folder, "Wind"))->stylePath()))
    styles += (styles.empty() ? "" : ", ") + each->ID();
  EXPECT_EQ(style.error().message,
            "no style 'macCircle' for the Windows target of 'Folder'; its styles: " + styles);
  EXPECT_NE(styles.find("win10Folder"), std::string::npos);
}

TEST(Lookup, CommandsTakeTheTemplateIDs) {
  std::ostringstream out, err;
  const std::string png = ::testing::TempDir() + "/lookup-docu.png";
  // The target and style IDs are given in a different letter case from the stored ones, and the
  // command must still render.
  EXPECT_EQ(runCommandLine({"render", "--icon", "Docu", "--target", "wind", "--style",
                            "WINSQUAREDOC", "--size", "8", "-o", png},
                           out, err),
            0)
      << err.str();
}

} // namespace
