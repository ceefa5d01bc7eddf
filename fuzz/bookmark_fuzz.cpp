// Reads arbitrary text as the saved form of a file reference, as documents store them, and
// resolves it: must never crash, and a reference must save back to what it read.
// Seeds: the "cvbookmark:" values of the documents in tests/data/storage.

#include "fuzzSupport.h"
#include "storage/CVBookmark.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzSupport::discardDiagnostics();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  CVBookmark reference(text);
  const std::string saved = reference.saveData(1);
  (void)reference.restoreURL(0);
  if (reference.bookmarkData() && CVBookmark(reference.saveData(0)).saveData(1) != saved)
    std::abort();
  return 0;
}
