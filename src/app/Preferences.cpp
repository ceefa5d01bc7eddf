/*
 * Reads and writes the per-user preferences and converts between QVariant and the core's Value in
 * both directions. Each call opens a fresh default QSettings, which locates its store through the
 * application's organization and application names. Stored values are read through QVariant
 * conversions, so absent keys fall back to empty, zero or false. At start-up the hard-reset check
 * can clear every key, but only after the user confirms.
 */
#include "app/Preferences.h"

#include "base/diag.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QVariantMap>

#include <optional>

namespace Preferences {

namespace {

// A preference value as the core's Value; nothing for what a preference cannot hold.
std::optional<Value> toValue(const QVariant& variant) {
  // All four integer kinds become one int64 through toLongLong. Maps, lists and other kinds give
  // nothing, so dictionaryForKey drops them.
  switch (variant.typeId()) {
  case QMetaType::Bool:
    return Value(variant.toBool());
  case QMetaType::Int:
  case QMetaType::LongLong:
  case QMetaType::UInt:
  case QMetaType::ULongLong:
    return Value(std::int64_t(variant.toLongLong()));
  case QMetaType::Double:
    return Value(variant.toDouble());
  case QMetaType::QString:
    return Value(variant.toString().toStdString());
  default:
    return std::nullopt;
  }
}

// The order of tests matters: a Value of kind integer is caught before the general number test, so
// an integer 5 is stored as qlonglong 5 rather than the double 5.0.
std::optional<QVariant> toVariant(const Value& value) {
  if (value.isString())
    return QVariant(QString::fromStdString(value.asString()));
  if (value.kind() == Value::Kind::boolean)
    return QVariant(value.asBool());
  if (value.kind() == Value::Kind::integer)
    return QVariant(qlonglong(value.asInteger()));
  if (value.isNumber())
    return QVariant(value.asDouble());
  // A single inner value that cannot convert, such as a list, fails the whole dictionary, so
  // setObjectforKey stores none of it rather than a part.
  if (value.isDictionary()) {
    QVariantMap map;
    for (const auto& [key, inner] : *value.asDictionary()) {
      const auto converted = toVariant(inner);
      if (!converted)
        return std::nullopt;
      map.insert(QString::fromStdString(key), *converted);
    }
    return QVariant(map);
  }
  return std::nullopt;
}

} // namespace

QString stringForKey(const QString& key) {
  return QSettings().value(key).toString();
}

long long integerForKey(const QString& key) {
  // A stored text that is not a number also reads as 0 through toLongLong.
  return QSettings().value(key, 0).toLongLong();
}

void setIntegerforKey(long long value, const QString& key) {
  QSettings().setValue(key, value);
}

bool boolForKey(const QString& key) {
  // An absent key gives an invalid QVariant, which reads as false.
  const QVariant stored = QSettings().value(key);
  return stored.isValid() && stored.toBool();
}

void setBoolforKey(const QString& key, bool value) {
  QSettings().setValue(key, value);
}

DictionaryPtr dictionaryForKey(const QString& key) {
  const QVariant stored = QSettings().value(key);
  // Only a stored map qualifies; any other stored kind reads as absent.
  if (stored.typeId() != QMetaType::QVariantMap)
    return nullptr;
  auto dict = Dictionary::make();
  const QVariantMap map = stored.toMap();
  // Entries whose type toValue rejects are skipped, so the result may hold fewer keys than the
  // store.
  for (auto it = map.begin(); it != map.end(); ++it)
    if (const auto value = toValue(it.value()))
      dict->set(it.key().toStdString(), *value);
  return dict;
}

void setObjectforKey(const Value& value, const QString& key) {
  const auto variant = toVariant(value);
  if (!variant) {
    diag::log("Preferences.setObjectforKey cannot assign value to \"" + key.toStdString() +
              "\" as value didn't translate.");
    return;
  }
  QSettings().setValue(key, *variant);
}

bool synchronize() {
  QSettings settings;
  settings.sync();
  return settings.status() == QSettings::NoError;
}

bool checkForHardReset(Qt::KeyboardModifiers held, const std::function<bool()>& askReset) {
  bool reset = false;
  // Because of short-circuiting, the question is asked only when both modifiers are held and a
  // question function was given.
  if (held.testFlag(Qt::ControlModifier) && held.testFlag(Qt::AltModifier) && askReset &&
      askReset()) {
    QSettings settings;
    settings.clear();
    reset = true;
  }
  // Runs whether or not a reset happened, so a clear is written out at once.
  synchronize();
  return reset;
}

bool askResetDialog() {
  const QString name = QCoreApplication::applicationName();
  QMessageBox box(
      QMessageBox::Warning, name,
      QCoreApplication::translate("Preferences", "Are you sure you want to reset %1's preferences?")
          .arg(name),
      QMessageBox::Cancel);
  box.setInformativeText(QCoreApplication::translate(
      "Preferences", "Resetting the preferences may help with trouble shooting and shouldn't "
                     "affect any documents. Please note that this operation cannot be undone."));
  QPushButton* reset = box.addButton(QCoreApplication::translate("Preferences", "Reset"),
                                     QMessageBox::DestructiveRole);
  // Cancel, or closing the box, leaves a clicked button other than Reset, so the result is false.
  box.exec();
  return box.clickedButton() == reinterpret_cast<QAbstractButton*>(reset);
}

} // namespace Preferences
