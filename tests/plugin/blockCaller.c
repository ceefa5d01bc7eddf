/* Calls blocks the way code compiled with blocks does (clang -fblocks): the block's invoke
 * function gets the block first and the callback's arguments after it. */
#include <stdint.h>

typedef int64_t (^integerBlock)(int64_t value);
typedef int64_t (^plainBlock)(void);
typedef double (^manyArgumentsBlock)(int64_t a, int64_t b, int64_t c, int64_t d, int64_t e,
                                     int64_t f, int64_t g, double x, double y);

int64_t callWithInteger(void* block, int64_t value) {
  return ((integerBlock)block)(value);
}

int64_t callWithoutArguments(void* block) {
  return ((plainBlock)block)();
}

/* Five integers go in registers after the block, two on the stack, the doubles in vector
 * registers. */
double callWithManyArguments(void* block, const int64_t integers[7], double x, double y) {
  return ((manyArgumentsBlock)block)(integers[0], integers[1], integers[2], integers[3],
                                     integers[4], integers[5], integers[6], x, y);
}
