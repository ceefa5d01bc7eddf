#pragma once

#include "ui/menuHost.h"

#include <QString>

#include <functional>
#include <vector>

class DocumentWindow;

// One menu command of the document window: the rule that enables it beside the action that
// runs it. The menu bar asks every command before a menu shows (and whenever the window's
// state changes), so shortcuts follow the same rules as the menus.
struct windowCommand {
  menuItem item;
  std::function<bool()> enabled;
  std::function<void()> run;
  // A checked item's state; none for a plain item.
  std::function<bool()> checked = nullptr;
  // A caption that changes with the state ("Undo Change Icon name"); none keeps the menu's.
  std::function<QString()> caption = nullptr;
};

// The commands of a document window, by menu: File, Edit, View.
std::vector<windowCommand> fileCommands(DocumentWindow& window);
std::vector<windowCommand> editCommands(DocumentWindow& window);
std::vector<windowCommand> viewCommands(DocumentWindow& window);
