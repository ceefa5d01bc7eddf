/*
 * Keeps an image's stored file name, decoded picture and reference text. Undo of "bundleFileName"
 * loads the named package file through one process-wide opener and hands the previous name back in
 * the item, so the same call serves undo and redo.
 */
#include "model/IRImageContainer.h"

#include "base/diag.h"

#include <cstdio>
#include <stdexcept>

namespace {

IRImageContainer::PictureFileOpener& pictureFileOpener() {
  static IRImageContainer::PictureFileOpener opener;
  return opener;
}

// Names read from documents are used as paths only when they name a file directly inside
// the package.
bool isPlainName(const std::string& name) {
  // The two-character view holds '/' and NUL, so "ID-001.png" passes while "x/y.png", a name with
  // an embedded NUL, "." and ".." are refused.
  return !name.empty() && name != "." && name != ".." &&
         name.find_first_of(std::string_view("/\0", 2)) == std::string::npos;
}

} // namespace

IRImageContainer::~IRImageContainer() = default;

void IRImageContainer::clear() {
  mNSImage.reset();
  bookmarkCache.reset();
  removeKey("bundleFileName");
}

std::string IRImageContainer::storedFileName(std::int64_t counter,
                                             const std::string& extension) const {
  char digits[24];
  // At least three digits: counter 7 gives "007", 1234 stays "1234"; 24 bytes fit any 64-bit
  // value, so ID "A" with "png" gives "A-007.png".
  std::snprintf(digits, sizeof digits, "%03lld", static_cast<long long>(counter));
  return readString("ID") + "-" + digits + "." + extension;
}

// Out of line: g++ 12 at -O2 takes the inlined Value move for uninitialised.
void IRImageContainer::setImageCount(std::int64_t count) {
  write("count", count);
}

void IRImageContainer::setBookmarkText(const std::string& text) {
  if (text.empty())
    removeKey("bookmark");
  else
    write("bookmark", text);
}

void IRImageContainer::setPictureFileOpener(PictureFileOpener opener) {
  pictureFileOpener() = std::move(opener);
}

bool IRImageContainer::Event_performUndo(undoItem& item) {
  if (item.key != "bundleFileName")
    return false;
  const std::string remembered = bundleFileName();
  const std::string wanted = item.value.toString("");
  if (!wanted.empty()) {
    if (!pictureFileOpener())
      throw std::logic_error("IRImageContainer.Event_performUndo no picture file opener: "
                             "installCoreServices was not called");
    // Dropped first, so a refused name leaves no picture rather than the previous one.
    mNSImage.reset();
    if (!isPlainName(wanted))
      diag::log("IRImageContainer.Event_performUndo the image file name is not a plain file "
                "name: \"" +
                wanted + "\"");
    else
      mNSImage = pictureFileOpener()(mbundleFolder / wanted);
    write("bundleFileName", wanted);
  } else {
    clear();
  }
  item.value = remembered.empty() ? Value() : Value(remembered);
  return true;
}
