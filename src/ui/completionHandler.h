#pragma once

#include <QMetaObject>

#include <functional>

class QAbstractAnimation;
class QDialog;

// The completions of the editor's window-modal dialogs and animations. The application may
// install closures (the block bridge plug-in's blocks, see app/blockCompletions) that every
// completion then runs through; without them a completion calls its callback directly.
// Everything here runs on the main thread.
namespace completionHandler {

using resultCallback = std::function<void(int)>;
using plainCallback = std::function<void()>;

// How the application wraps a callback into a closure; an empty member leaves that kind plain.
struct closures {
  std::function<resultCallback(resultCallback)> withResult;
  std::function<plainCallback(plainCallback)> withoutArguments;
};

// Installed by the application at start-up; empty closures bring the plain callbacks back.
void install(closures wrappers);
bool throughClosures();

// The completion handler for `done`: calls it at most once, through a closure when installed.
// Dropping every copy of the handler uncalled lets the closure go.
resultCallback wrap(resultCallback done);
plainCallback wrap(plainCallback done);

// Calls `done` once with the dialog's result code when it finishes; the handler goes with the
// connection (after the call, or with the dialog).
QMetaObject::Connection onFinished(QDialog& dialog, resultCallback done);
// Calls `done` once when the animation has run to its end.
QMetaObject::Connection onFinished(QAbstractAnimation& animation, plainCallback done);

// Runs the dialog to its end (as QDialog::exec) and returns its result code, which comes back
// through the dialog's completion handler.
int exec(QDialog& dialog);

} // namespace completionHandler
