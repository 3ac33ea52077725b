// vexlo_c.h alone as C++98: the declarations take C linkage and nothing newer is needed.
#include "vexlo_c.h"

int vexlo_header_alone();
int vexlo_header_alone() {
  vexlo_limits limits = VEXLO_LIMITS_INIT;
  return static_cast<int>(limits.version) + VEXLO_E_ARGUMENT + VEXLO_KIND_EMPTY;
}
