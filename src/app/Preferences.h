#pragma once

#include "base/Value.h"

#include <QString>

#include <functional>

// Typed access to the per-user preferences (QSettings of the application), and the reset
// offered at start-up. Keys the program uses: "optimizeForSpeed" (the inverse of
// canOptimizeForSpeed), "defaultBackgroundName", "metaData", "closeAlwaysConfirmsChanges".
namespace Preferences {

QString stringForKey(const QString& key);    // "" when absent
long long integerForKey(const QString& key); // 0 when absent
void setIntegerforKey(long long value, const QString& key);
bool boolForKey(const QString& key); // false when absent
void setBoolforKey(const QString& key, bool value);
// The stored dictionary, or nil when absent or not a dictionary.
DictionaryPtr dictionaryForKey(const QString& key);
// Stores a text, number, Boolean or dictionary of those; anything else is not stored and
// logged ("Preferences.setObjectforKey cannot assign value to ...").
void setObjectforKey(const Value& value, const QString& key);
bool synchronize();

// When Ctrl and Alt are both among `held`, asks the user (through `askReset`) whether to reset
// every preference, and clears them when the answer is yes. No command is run. True when the
// preferences were reset.
bool checkForHardReset(Qt::KeyboardModifiers held, const std::function<bool()>& askReset);
// The question the application asks.
bool askResetDialog();

} // namespace Preferences
