#pragma once

#include <functional>
#include <string>

// What the core's lower levels look up at run time, because they cannot link the levels that
// provide it.
struct CoreServices {
  // Texts meant for the user from the picture encoders (message boxes in the editor, stderr on
  // the command line); nil leaves them in the diagnostics only.
  std::function<void(const std::string& text)> showUserMessage;
};

// Installs everything the core needs before it opens a document or a picture: the .icns and
// .ico openers of DKPicture::open, the picture-file opener
// that undo of image changes uses, the user-message handler, and the C library's keeping of
// large blocks for reuse (gfx::reusePictureMemory). Every main, test fixture,
// fuzz target and benchmark that opens documents or pictures calls it first; a forgotten call
// is a programming error that throws (std::logic_error) where the missing piece is needed,
// never a silent failure. Calling it again replaces the user-message handler only.
void installCoreServices(CoreServices services = {});
