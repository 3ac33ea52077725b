/* An input of 400 MiB whose root's name fills it, decoded with max_bytes 1024, is refused with
   VEXLO_E_LIMIT_EXCEEDED before any of it is read: with the class told by the root (-1) and
   with one given. On 32-bit Windows, reading that name before the size ran out of address
   space (VEXLO_E_NO_MEMORY). calloc leaves the pages untouched until they are written, so the
   input costs about its first page of memory, and the test no time. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "vexlo_c.h"

int main(void) {
  const size_t size = (size_t)400 * 1024 * 1024;
  const int classes[] = {-1, VEXLO_CLOSE_IN};
  vexlo_limits limits = VEXLO_LIMITS_INIT;
  unsigned char* bytes = (unsigned char*)calloc(size, 1);
  size_t name = size - 11; /* after the header (5 bytes), the tag and the name's 5-byte length */
  size_t at = 6;
  size_t i;
  int failures = 0;
  if (bytes == NULL) {
    fprintf(stderr, "no room for the input\n");
    return 1;
  }
  memcpy(bytes, "VXTB\x01\x01", 6); /* a CompositeType root */
  for (; name >= 0x80; name >>= 7) bytes[at++] = (unsigned char)(0x80 | (name & 0x7F));
  bytes[at] = (unsigned char)name; /* the name: zero bytes, U+0000 each, to the end */
  limits.max_bytes = 1024;
  for (i = 0; i < sizeof classes / sizeof classes[0]; ++i) {
    vexlo_message* out = NULL;
    const int code = vexlo_decode(bytes, size, VEXLO_BINARY, classes[i], &limits, &out);
    if (code != VEXLO_E_LIMIT_EXCEEDED || out != NULL) {
      fprintf(stderr, "class %d: code %d (%s); expected %d\n", classes[i], code,
              vexlo_last_error_message(), VEXLO_E_LIMIT_EXCEEDED);
      ++failures;
    }
  }
  free(bytes);
  return failures == 0 ? 0 : 1;
}
