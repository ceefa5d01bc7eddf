/*
 * Builds the process-wide identity once, on the first call, from the version and build-number
 * macros, which get defaults when undefined.
 */
#include "storage/applicationIdentity.h"

#ifndef SIGILCRAFT_VERSION
#define SIGILCRAFT_VERSION "0.0.0"
#endif
#ifndef SIGILCRAFT_BUILD
#define SIGILCRAFT_BUILD 0
#endif

applicationIdentity& applicationIdentity::current() {
  static applicationIdentity identity{"Sigilcraft", SIGILCRAFT_VERSION, double(SIGILCRAFT_BUILD),
                                      "SGCR", ""};
  return identity;
}
