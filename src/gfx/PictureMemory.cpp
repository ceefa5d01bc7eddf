#include "gfx/PictureMemory.h"

#include <cstdlib> // defines __GLIBC__ with the C library

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace gfx {

void reusePictureMemory() {
#if defined(__GLIBC__)
  mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024); // the most the library allows
  mallopt(M_TRIM_THRESHOLD, 512 * 1024 * 1024);
#endif
}

void releasePictureMemory() {
#if defined(__GLIBC__)
  malloc_trim(0);
#endif
}

} // namespace gfx
