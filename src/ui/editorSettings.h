#pragma once

#include "model/IRDocument.h"

#include <QString>

#include <functional>

// The preferences a document window reads and writes, handed in by whoever makes the window
// (the application from its preferences; tests with their own values). Every member has a
// working default, so a window made without them behaves as on a fresh installation.
struct editorSettings {
  // The editor background of new documents, and the "Set as default" of the preview menu.
  std::function<QString()> defaultBackgroundName = [] {
    return QString(IRDocument::kDefaultBackgroundName);
  };
  std::function<void(const QString& name)> setDefaultBackgroundName = [](const QString&) {};
  // The "Optimize when dragging" preference: fast drawing while a drag lasts on a
  // double-density screen.
  std::function<bool()> canOptimizeForSpeed = [] { return true; };
  std::function<void(bool on)> setCanOptimizeForSpeed = [](bool) {};
  // False: a changed document with a file is saved silently when its window closes.
  std::function<bool()> closeAlwaysConfirmsChanges = [] { return true; };
};
