#pragma once

#include <QString>

#include <functional>

class QWidget;

// A question asked in a sheet of a window: a message, an explanation, the action button, an
// optional alternate button, and optionally Cancel.
struct sheetRequest {
  QString message;
  QString explanation;
  QString actionCaption;
  QString alternateCaption; // empty: no alternate button
  bool showCancel = true;
  bool destructiveAlternate = false;
};

enum class sheetAnswer : int { action = 0, cancel = 1, alternate = 2 };

// Shows the request as a window-modal message box of `parent` and waits for the answer.
// Escape answers Cancel (or the action when there is no Cancel).
sheetAnswer showSheet(QWidget* parent, const sheetRequest& request);

// How a window asks; tests replace it to answer without a dialog.
using sheetPresenter = std::function<sheetAnswer(QWidget* parent, const sheetRequest& request)>;
