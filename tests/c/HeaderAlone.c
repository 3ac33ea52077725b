/* vexlo_c.h alone, as C89, C99 and C11 with -pedantic: it includes what it needs, declares
   nothing the standard forbids, and its initialiser macro is a valid initialiser. */
#include "vexlo_c.h"

int vexlo_header_alone(void);
int vexlo_header_alone(void) {
  vexlo_limits limits = VEXLO_LIMITS_INIT;
  return (int)limits.version + VEXLO_E_ARGUMENT + VEXLO_KIND_EMPTY;
}
