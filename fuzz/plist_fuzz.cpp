// Reads arbitrary bytes as a property list (XML or binary): must never crash, recurse without
// bound or unfold shared objects without bound, and what it reads must convert back.
// Seeds: the property lists of saved documents (tests/data/storage, resources/examples).

#include "fuzzSupport.h"
#include "storage/PropertyList.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzSupport::discardDiagnostics();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const DictionaryPtr dictionary = plist::dictionaryFromBytes({data, size});
  if (dictionary)
    (void)plist::toXML(*dictionary);
  return 0;
}
