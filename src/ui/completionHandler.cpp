#include "ui/completionHandler.h"

#include <QAbstractAnimation>
#include <QDialog>

#include <memory>

namespace completionHandler {

namespace {

closures& installed() {
  static closures wrappers;
  return wrappers;
}

// Calls its callback once; later calls do nothing.
template <class Callback>
struct onceOnly {
  Callback callback;
  bool called = false;
};

} // namespace

void install(closures wrappers) {
  installed() = std::move(wrappers);
}

bool throughClosures() {
  return installed().withResult || installed().withoutArguments;
}

resultCallback wrap(resultCallback done) {
  auto once = std::make_shared<onceOnly<resultCallback>>();
  once->callback = installed().withResult ? installed().withResult(std::move(done)) : done;
  return [once](int result) {
    if (std::exchange(once->called, true))
      return;
    // Dropped once called: the closure goes now, not with the last copy of the handler.
    const resultCallback callback = std::move(once->callback);
    callback(result);
  };
}

plainCallback wrap(plainCallback done) {
  auto once = std::make_shared<onceOnly<plainCallback>>();
  once->callback =
      installed().withoutArguments ? installed().withoutArguments(std::move(done)) : done;
  return [once] {
    if (std::exchange(once->called, true))
      return;
    const plainCallback callback = std::move(once->callback);
    callback();
  };
}

QMetaObject::Connection onFinished(QDialog& dialog, resultCallback done) {
  return QObject::connect(&dialog, &QDialog::finished, &dialog, wrap(std::move(done)),
                          Qt::SingleShotConnection);
}

QMetaObject::Connection onFinished(QAbstractAnimation& animation, plainCallback done) {
  return QObject::connect(&animation, &QAbstractAnimation::finished, &animation,
                          wrap(std::move(done)), Qt::SingleShotConnection);
}

int exec(QDialog& dialog) {
  int result = QDialog::Rejected;
  const QMetaObject::Connection connection =
      onFinished(dialog, [&result](int code) { result = code; });
  dialog.exec();
  // `result` ends here: a later end of the dialog must not reach it.
  QObject::disconnect(connection);
  return result;
}

} // namespace completionHandler
