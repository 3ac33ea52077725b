/* The C interface from plain C: every message class built through the C calls encodes to
   exactly the bytes the C++ library makes of the same message (expected.h, written by
   write_c_expected) and decodes back to the values set; properties of every kind, keys in code
   point order; every error the interface can reach from C, with outputs left untouched and the
   last error saying what failed. Prints each failed check and exits 1 if any failed.

   Built with VEXLO_TEST_FREESTANDING, it needs no C library: for a caller of the MSVC ABI
   built and linked without MSVC's C runtime (clang-cl, lld-link /nodefaultlib), which only
   KERNEL32 and vexlo_c.dll serve. */
#if defined(VEXLO_TEST_FREESTANDING)
#include <stdarg.h>
#include <stddef.h>
/* The cast keeps this out of #if, which cannot evaluate it, so the choice of SIZE_MAX_TEXT below
   tests __SIZE_MAX__ itself. */
#define SIZE_MAX ((size_t)__SIZE_MAX__)

/* The three KERNEL32 functions the program uses (their import library is made from
   Kernel32.def). */
__declspec(dllimport) void* __stdcall GetStdHandle(unsigned long which);
__declspec(dllimport) int __stdcall WriteFile(void* file, const void* data, unsigned long size,
                                              unsigned long* written, void* overlapped);
__declspec(dllimport) __declspec(noreturn) void __stdcall ExitProcess(unsigned int code);

/* The C library's functions that the test and the compiler's own code call. */
int memcmp(const void* a, const void* b, size_t size) {
  /* Bytes compare as unsigned, as C requires: 0x80 sorts after 0x7F even where char is signed. */
  const unsigned char* p = (const unsigned char*)a;
  const unsigned char* q = (const unsigned char*)b;
  for (; size != 0; --size, ++p, ++q) {
    /* Returning at the first difference also bounds what is read: strstr below passes a size that
       can reach past the end of its text and relies on this stop. */
    if (*p != *q) return *p < *q ? -1 : 1;
  }
  return 0;
}
void* memset(void* to, int value, size_t size) {
  unsigned char* p = (unsigned char*)to;
  while (size-- != 0) *p++ = (unsigned char)value;
  return to;
}
void* memcpy(void* to, const void* from, size_t size) {
  /* Copies forward one byte at a time, so the two areas must not overlap. */
  unsigned char* p = (unsigned char*)to;
  const unsigned char* q = (const unsigned char*)from;
  while (size-- != 0) *p++ = *q++;
  return to;
}
static size_t length_of(const char* text) {
  size_t n = 0;
  while (text[n] != '\0') ++n;
  return n;
}
int strcmp(const char* a, const char* b) {
  /* Testing only a for its end is enough: when b ends first, its null byte differs from a's
     character and stops the loop. The result is then the difference of the two bytes, 0 only if
     both texts ended together. */
  for (; *a != '\0' && *a == *b; ++a, ++b) {
  }
  return (unsigned char)*a - (unsigned char)*b;
}
char* strstr(const char* text, const char* part) {
  /* The length is taken once. An empty part gives n == 0, which matches at the first position even
     in an empty text; FAILS needs that where it is given "" as the expected text. */
  size_t n = length_of(part);
  for (; *text != '\0' || n == 0; ++text) {
    /* Near the end of text, n may exceed what is left. The null byte of text then differs from a
       character of part, and memcmp stops there without reading further. */
    if (memcmp(text, part, n) == 0) return (char*)text;
  }
  return NULL;
}

/* fprintf and printf for %s and %d, to the standard handles. */
#define stdout ((unsigned long)-11) /* STD_OUTPUT_HANDLE */
/* These stand for the numbers GetStdHandle takes, not for streams. They work as the first argument
   of fprintf because that name becomes print, which hands the number on to put. */
#define stderr ((unsigned long)-12) /* STD_ERROR_HANDLE */
static void put(unsigned long handle, const char* text, size_t size) {
  unsigned long written = 0;
  /* WriteFile needs somewhere to store the count when it is given no overlapped structure, so
     written is passed although its value is not used. */
  WriteFile(GetStdHandle(handle), text, (unsigned long)size, &written, NULL);
}
/* Understands just %s and %d, with no widths, flags or %%. Any other character, a lone % included,
   is written as it stands, so a new format in this program must keep to these two or be added
   here. */
static void print(unsigned long handle, const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  for (; *format != '\0'; ++format) {
    if (format[0] == '%' && format[1] == 's') {
      const char* text = va_arg(arguments, const char*);
      put(handle, text, length_of(text));
      /* Steps onto the letter of the conversion; the loop's own step then moves past it. */
      ++format;
    } else if (format[0] == '%' && format[1] == 'd') {
      int value = va_arg(arguments, int);
      /* Room for the longest int, "-2147483648", which has 11 characters. No null byte is stored,
         since put takes a size. */
      char digits[12];
      size_t at = sizeof digits;
      /* The sign is dropped in unsigned arithmetic because -value would overflow for the smallest
         int: 0u - 2147483648u is 2147483648u, its right magnitude. */
      unsigned int magnitude = value < 0 ? 0u - (unsigned int)value : (unsigned int)value;
      /* The digits come out last first, so the buffer is filled from its end: for -12, '2' goes to
         index 11, '1' to 10 and '-' to 9, and 3 bytes are written from there. Testing after the
         body makes 0 print as "0". */
      do {
        digits[--at] = (char)('0' + magnitude % 10u);
        magnitude /= 10u;
      } while (magnitude != 0);
      if (value < 0) digits[--at] = '-';
      put(handle, digits + at, sizeof digits - at);
      ++format;
    } else {
      put(handle, format, 1);
    }
  }
  va_end(arguments);
}
/* Replaces the name alone, so the variable arguments pass straight to print, with the handle
   number in the place of the stream. */
#define fprintf print
#define printf(...) print(stdout, __VA_ARGS__)
#else
#include <stdint.h>
#include <stdio.h>
#include <string.h>
#endif

#include "Expected.h"
#include "expected.h"
#include "vexlo_c.h"

/* Raised by CHECK, OK and FAILS, and read by main for the exit code. test_errors also uses its
   address as a pointer value that no call should store. */
static int failures = 0;

/* A failed check is counted and the test goes on, so code after it must still cope with the
   failure. The do/while makes the macro one statement, usable under an if without braces. The
   condition's text is passed as an argument, not as the format, so a % in it is harmless. */
#define CHECK(condition)                                                      \
  do {                                                                        \
    if (!(condition)) {                                                       \
      fprintf(stderr, "%s:%d: failed: %s\n", __FILE__, __LINE__, #condition); \
      ++failures;                                                             \
    }                                                                         \
  } while (0)

/* A call that must succeed. */
#define OK(call)                                                                   \
  do {                                                                             \
    int code_ = (call);                                                            \
    if (code_ != VEXLO_OK) {                                                       \
      fprintf(stderr, "%s:%d: %s gave %d: %s\n", __FILE__, __LINE__, #call, code_, \
              vexlo_last_error_message());                                         \
      ++failures;                                                                  \
    }                                                                              \
  } while (0)

/* 1 when `message` reads as every message must: strict UTF-8 of at most 511 bytes, with no
   control character (C0, DEL, C1). */
static int clean_message(const char* message) {
  /* Read as unsigned, so that bytes from 0x80 up compare as 128 to 255 and not as negative
     numbers. */
  const unsigned char* p = (const unsigned char*)message;
  size_t length = 0;
  while (p[length] != 0) {
    unsigned long cp = p[length];
    /* The lead byte gives the length of the character. 0 marks bytes that cannot begin one:
       continuation bytes 0x80 to 0xBF, 0xC0 and 0xC1, which could only begin overlong forms, and
       0xF5 and up, which would pass U+10FFFF. */
    size_t size = cp < 0x80                  ? 1
                  : cp >= 0xC2 && cp <= 0xDF ? 2
                  : cp >= 0xE0 && cp <= 0xEF ? 3
                  : cp >= 0xF0 && cp <= 0xF4 ? 4
                                             : 0;
    /* The smallest code point that needs each size, indexed by size; a smaller one is overlong. E0
       80 80 decodes to 0, below 0x800, and is refused. The first two entries are 0 so that sizes
       below 2 pass. */
    static const unsigned long least[] = {0, 0, 0x80, 0x800, 0x10000};
    size_t k;
    if (size == 0) return 0;
    /* Keeps the payload bits of the lead byte: the mask is 0x1F for two bytes, 0x0F for three and
       0x07 for four. For E2 9C 93 that leaves 0x2, and the loop below makes it 0x9C and then
       0x2713. */
    if (size > 1) cp &= 0x3Fu >> (size - 1);
    for (k = 1; k < size; ++k) {
      /* The closing null byte fails this test too, so a character cut short at the end returns
         here before anything past the terminator is read. */
      if ((p[length + k] & 0xC0) != 0x80) return 0;
      cp = (cp << 6) | (p[length + k] & 0x3Fu);
    }
    /* The lead byte alone lets through some bad values, caught here once decoded: ED A0 80 gives
       0xD800, a surrogate, and F4 90 80 80 gives 0x110000, past the last code point. */
    if (cp < least[size] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    /* Works on the decoded value because C1 controls take two bytes, C2 80 to C2 9F. A newline or
       tab counts as a control character as well. */
    if (cp < 0x20 || (cp >= 0x7F && cp <= 0x9F)) return 0;
    length += size;
  }
  /* Counts bytes, not characters, and leaves out the null byte. */
  return length <= 511;
}

/* A call that must fail with `code`, recording that code and a clean message holding `text`. */
#define FAILS(call, code, text)                                                                    \
  do {                                                                                             \
    int code_ = (call);                                                                            \
    if (code_ != (code) || vexlo_last_error_code() != (code) ||                                    \
        !clean_message(vexlo_last_error_message()) ||                                              \
        strstr(vexlo_last_error_message(), (text)) == NULL) {                                      \
      fprintf(stderr, "%s:%d: %s gave %d (last %d: \"%s\"); expected %d with \"%s\"\n", __FILE__,  \
              __LINE__, #call, code_, vexlo_last_error_code(), vexlo_last_error_message(), (code), \
              (text));                                                                             \
      ++failures;                                                                                  \
    }                                                                                              \
  } while (0)

/* SIZE_MAX in decimal: a size is told whole in a message, also where long has 32 bits and
   size_t 64 (64-bit Windows). */
#if __SIZE_MAX__ == 0xFFFFFFFFu
#define SIZE_MAX_TEXT "4294967295"
#else
#define SIZE_MAX_TEXT "18446744073709551615"
#endif

/* Sizes are compared first, and two empty ranges are equal without a call to memcmp, so either
   pointer may be null when both sizes are 0. */
static int same(const void* a, size_t a_size, const void* b, size_t b_size) {
  return a_size == b_size && (a_size == 0 || memcmp(a, b, a_size) == 0);
}

/* The name of each member's child in a tree, by member number. */
static const char* member_name(int member) {
  /* The order must follow the member numbers without a gap, as the index is the distance from
     VEXLO_SERVICE_ID: ServerStatus is 104 and ServiceId 100, so it stands at index 4. */
  static const char* const names[] = {"ServiceId",
                                      "SessionId",
                                      "BrowseId",
                                      "StatusCode",
                                      "ServerStatus",
                                      "SessionStatus",
                                      "BrowseStatus",
                                      "ServiceSpecification",
                                      "SessionConfiguration",
                                      "BrowseParameters"};
  /* Also takes the -1 that vexlo_class_member gives for no member. The empty string lets the
     caller pass the result straight to strcmp, which then reports a mismatch. */
  if (member < VEXLO_SERVICE_ID || member > VEXLO_BROWSE_PARAMETERS) return "";
  return names[member - VEXLO_SERVICE_ID];
}

/* Sets the properties in the order of the expected list through the setter of each kind. Kinds
   without a case of their own, such as composites, go in as a binary node. */
static void set_properties(vexlo_message* port, const struct expected_port* expected) {
  size_t i;
  for (i = 0; i < expected->count; ++i) {
    const struct expected_property* p = &expected->properties[i];
    switch (p->kind) {
      case VEXLO_KIND_UNSIGNED:
        OK(vexlo_property_set_u32(port, p->key, p->key_size, p->number));
        break;
      case VEXLO_KIND_INT:
        OK(vexlo_property_set_i32(port, p->key, p->key_size, p->integer));
        break;
      case VEXLO_KIND_BOOL:
        /* Truth values share the integer field with VEXLO_KIND_INT; there is no separate field for
           them. */
        OK(vexlo_property_set_bool(port, p->key, p->key_size, p->integer));
        break;
      case VEXLO_KIND_TEXT:
        OK(vexlo_property_set_text(port, p->key, p->key_size, p->text, p->text_size));
        break;
      default:
        OK(vexlo_property_set_node(port, p->key, p->key_size, VEXLO_BINARY, (const uint8_t*)p->node,
                                   p->node_size));
    }
  }
}

static void set_message(vexlo_message* message, int message_class,
                        const struct expected_message* expected) {
  size_t i;
  for (i = 0; i < expected->member_count; ++i) {
    const struct expected_member* m = &expected->members[i];
    /* The expected data holds no member numbers: the number comes from the class and the position.
       So expected->members must be in the class's own order, which test_listing checks by name. */
    int member = vexlo_class_member(message_class, i);
    if (m->is_text) {
      OK(vexlo_set_text(message, member, m->text, m->text_size));
    } else {
      OK(vexlo_set_u32(message, member, m->number));
    }
  }
  /* A PortInfo carries its properties itself, so the data for it sits in ports[0]; a browse
     response has one entry for each port it holds. */
  if (message_class == VEXLO_PORT_INFO) set_properties(message, &expected->ports[0]);
  if (message_class == VEXLO_BROWSE_RESPONSE_OUT) {
    for (i = 0; i < expected->port_count; ++i) {
      /* The port is borrowed from the response, which keeps it, so it is filled in place and not
         freed here. */
      vexlo_message* port = NULL;
      OK(vexlo_port_add(message, &port));
      set_properties(port, &expected->ports[i]);
    }
  }
}

/* Keys are read by position, which checks their order, while kinds and values are looked up by the
   expected key. A misplaced key therefore fails the key check without also spoiling the value
   checks. */
static void check_properties(const vexlo_message* port, const struct expected_port* expected) {
  size_t count = 0;
  size_t i;
  OK(vexlo_property_count(port, &count));
  CHECK(count == expected->count);
  /* Bounded by both counts: a wrong count has already been reported, and the loop must not run
     past the shorter list. */
  for (i = 0; i < count && i < expected->count; ++i) {
    const struct expected_property* p = &expected->properties[i];
    const char* key = NULL;
    size_t key_size = 0;
    int kind = -2;
    uint8_t* node = NULL;
    size_t node_size = 0;
    OK(vexlo_property_key(port, i, &key, &key_size));
    CHECK(same(key, key_size, p->key, p->key_size));
    OK(vexlo_property_kind(port, p->key, p->key_size, &kind));
    CHECK(kind == p->kind);
    if (p->kind == VEXLO_KIND_UNSIGNED) {
      uint32_t value = 0;
      OK(vexlo_property_get_u32(port, p->key, p->key_size, &value));
      CHECK(value == p->number);
    } else if (p->kind == VEXLO_KIND_INT) {
      int32_t value = 0;
      OK(vexlo_property_get_i32(port, p->key, p->key_size, &value));
      CHECK(value == p->integer);
    } else if (p->kind == VEXLO_KIND_BOOL) {
      int value = -1;
      OK(vexlo_property_get_bool(port, p->key, p->key_size, &value));
      CHECK(value == p->integer);
    } else if (p->kind == VEXLO_KIND_TEXT) {
      const char* text = NULL;
      size_t size = 0;
      OK(vexlo_property_get_text(port, p->key, p->key_size, &text, &size));
      /* The byte after the text must be null though the size does not count it, so that C code can
         use the text as a string. */
      CHECK(same(text, size, p->text, p->text_size) && text[size] == '\0');
    }
    /* An empty property has no node to hand out: the getter must fail and leave node as it was.
       For the other kinds the node is compared too, so a number or text is checked both by its
       value and by its encoded bytes. */
    if (p->kind == VEXLO_KIND_EMPTY) {
      FAILS(vexlo_property_get_node(port, p->key, p->key_size, VEXLO_BINARY, &node, &node_size),
            VEXLO_E_KIND, "holds no value");
      CHECK(node == NULL);
    } else {
      OK(vexlo_property_get_node(port, p->key, p->key_size, VEXLO_BINARY, &node, &node_size));
      CHECK(same(node, node_size, p->node, p->node_size));
      /* The node's bytes belong to the caller and are released with vexlo_free. The key and text
         above are only lent by the message and are not freed. */
      vexlo_free(node);
    }
  }
}

/* The counterpart of set_message: it walks the members and ports in the same way and reads back
   what was set there. */
static void check_message(vexlo_message* message, int message_class,
                          const struct expected_message* expected) {
  size_t i;
  CHECK(vexlo_message_class(message) == message_class);
  for (i = 0; i < expected->member_count; ++i) {
    const struct expected_member* m = &expected->members[i];
    int member = vexlo_class_member(message_class, i);
    if (m->is_text) {
      const char* text = NULL;
      size_t size = 0;
      OK(vexlo_get_text(message, member, &text, &size));
      CHECK(same(text, size, m->text, m->text_size) && text[size] == '\0');
    } else {
      uint32_t value = 0;
      OK(vexlo_get_u32(message, member, &value));
      CHECK(value == m->number);
    }
  }
  if (message_class == VEXLO_PORT_INFO) check_properties(message, &expected->ports[0]);
  if (message_class == VEXLO_BROWSE_RESPONSE_OUT) {
    size_t count = 0;
    OK(vexlo_port_count(message, &count));
    CHECK(count == expected->port_count);
    for (i = 0; i < count && i < expected->port_count; ++i) {
      /* Borrowed like the port from vexlo_port_add, so it goes unfreed; it ends with the message. */
      vexlo_message* port = NULL;
      OK(vexlo_port_at(message, i, &port));
      CHECK(vexlo_message_class(port) == VEXLO_PORT_INFO);
      check_properties(port, &expected->ports[i]);
    }
  }
}

static void check_encodes(const vexlo_message* message, const struct expected_message* expected) {
  uint8_t* bytes = NULL;
  size_t size = 0;
  OK(vexlo_encode(message, VEXLO_BINARY, &bytes, &size));
  CHECK(same(bytes, size, expected->binary, expected->binary_size));
  vexlo_free(bytes);
  /* Cleared because a failed encode leaves its outputs alone: without this, a failure below would
     have the final vexlo_free release the first buffer a second time. */
  bytes = NULL;
  OK(vexlo_encode(message, VEXLO_JSON, &bytes, &size));
  CHECK(same(bytes, size, expected->json, expected->json_size));
  vexlo_free(bytes);
}

/* Built through the C calls, the message encodes as the C++ library's; so does its copy; each
   wire form decodes, by the root's name and by the class given, to the values set. */
static void round_trip(int message_class, const struct expected_message* expected) {
  vexlo_message* message = NULL;
  vexlo_message* copy = NULL;
  vexlo_message* decoded = NULL;
  OK(vexlo_message_new(message_class, &message));
  set_message(message, message_class, expected);
  check_encodes(message, expected);
  OK(vexlo_message_copy(message, &copy));
  /* The original goes before its copy is checked, so the copy passes only if it depends on nothing
     the original owned. */
  vexlo_message_free(message);
  check_encodes(copy, expected);
  vexlo_message_free(copy);

  /* The class -1 asks for the class to be found from the name of the root, and the null limits are
     accepted in place of a filled structure. The JSON decode below takes the other way for both. */
  OK(vexlo_decode((const uint8_t*)expected->binary, expected->binary_size, VEXLO_BINARY, -1, NULL,
                  &decoded));
  check_message(decoded, message_class, expected);
  vexlo_message_free(decoded);
  /* Cleared so that a failed second decode does not leave the pointer to the message just freed. */
  decoded = NULL;
  {
    vexlo_limits limits = VEXLO_LIMITS_INIT;
    OK(vexlo_decode((const uint8_t*)expected->json, expected->json_size, VEXLO_JSON, message_class,
                    &limits, &decoded));
  }
  check_message(decoded, message_class, expected);
  /* Encoding what came from JSON into both forms shows that the JSON form loses nothing the binary
     form needs. */
  check_encodes(decoded, expected);
  vexlo_message_free(decoded);
}

/* The classes and their members in the order of the C++ list and trees. */
static void test_listing(void) {
  int c;
  size_t i;
  CHECK(vexlo_version() == EXPECTED_VERSION);
  /* Class numbers run from 0 to VEXLO_BROWSE_RESPONSE_OUT and index expected_classes directly. A
     class added at the end must move this bound in the loops here and in main. */
  CHECK(sizeof expected_classes / sizeof expected_classes[0] == VEXLO_BROWSE_RESPONSE_OUT + 1);
  for (c = 0; c <= VEXLO_BROWSE_RESPONSE_OUT; ++c) {
    const struct expected_message* e = &expected_classes[c];
    CHECK(vexlo_class_name(c) != NULL && strcmp(vexlo_class_name(c), e->name) == 0);
    for (i = 0; i < e->member_count; ++i) {
      CHECK(strcmp(member_name(vexlo_class_member(c, i)), e->members[i].name) == 0);
    }
    /* The position just past the last member gives -1, so a caller can list the members without
       knowing their count. */
    CHECK(vexlo_class_member(c, e->member_count) == -1);
  }
  CHECK(vexlo_class_name(-1) == NULL && vexlo_class_name(VEXLO_BROWSE_RESPONSE_OUT + 1) == NULL);
  CHECK(vexlo_class_member(-1, 0) == -1 &&
        vexlo_class_member(VEXLO_BROWSE_RESPONSE_OUT + 1, 0) == -1);
}

/* Texts: the empty text as NULL, U+0000 inside, the null byte after; a text handed out lives
   on while the message is only read. */
static void test_texts(void) {
  vexlo_message* status = NULL;
  const char* text = NULL;
  const char* again = NULL;
  /* Starts at 1 so that the check for 0 below shows that the call wrote the size. */
  size_t size = 1;
  OK(vexlo_message_new(VEXLO_SERVER_STATUS_OUT, &status));
  OK(vexlo_get_text(status, VEXLO_SERVER_STATUS, &text, &size));
  /* The text of a new message is empty but not null, so it can be read without a test for null. */
  CHECK(size == 0 && text != NULL && text[0] == '\0');
  /* Seven bytes: 'a', the null byte, 'b' and a four-byte character. Only the size given tells
     where it ends, as a search for a null byte would stop after one. */
  OK(vexlo_set_text(status, VEXLO_SERVER_STATUS, "a\0b\xF0\x9F\x98\x80", 7));
  OK(vexlo_get_text(status, VEXLO_SERVER_STATUS, &text, &size));
  OK(vexlo_get_text(status, VEXLO_SERVER_STATUS, &again, &size));
  /* Two reads with no change between them must give the same pointer, which is what lets a caller
     keep a text while it only reads. */
  CHECK(again == text && same(text, size, "a\0b\xF0\x9F\x98\x80", 7) && text[7] == '\0');
  OK(vexlo_set_text(status, VEXLO_SERVER_STATUS, NULL, 0));
  /* The text is fetched anew after the change; the pointer from before vexlo_set_text is not used
     again. */
  OK(vexlo_get_text(status, VEXLO_SERVER_STATUS, &text, &size));
  CHECK(size == 0);
  vexlo_message_free(status);
}

/* Properties: replaced in place, any non-zero bool true, an empty value, removal; a node in
   the JSON form comes back as the same node. */
static void test_properties(void) {
  vexlo_message* port = NULL;
  int value = -1;
  int kind = -2;
  size_t count = 0;
  uint8_t* json = NULL;
  size_t json_size = 0;
  uint8_t* binary = NULL;
  size_t binary_size = 0;
  const struct expected_property* composite = NULL;
  size_t i;
  OK(vexlo_message_new(VEXLO_PORT_INFO, &port));
  /* 7 is stored as true and must read back as exactly 1, not as the number given. */
  OK(vexlo_property_set_bool(port, "On", 2, 7));
  OK(vexlo_property_get_bool(port, "On", 2, &value));
  CHECK(value == 1);
  /* The same key with another kind takes the place of the old value. The count of 2 below, for On
     and Empty, shows that no second entry was made. */
  OK(vexlo_property_set_u32(port, "On", 2, 5));
  OK(vexlo_property_kind(port, "On", 2, &kind));
  CHECK(kind == VEXLO_KIND_UNSIGNED);
  /* No bytes at all mean an empty value, which differs from removal: the key stays and is counted. */
  OK(vexlo_property_set_node(port, "Empty", 5, VEXLO_JSON, NULL, 0));
  OK(vexlo_property_kind(port, "Empty", 5, &kind));
  CHECK(kind == VEXLO_KIND_EMPTY);
  OK(vexlo_property_count(port, &count));
  CHECK(count == 2);
  OK(vexlo_property_remove(port, "On", 2));
  FAILS(vexlo_property_kind(port, "On", 2, &kind), VEXLO_E_NOT_FOUND, "\"On\"");
  OK(vexlo_property_count(port, &count));
  CHECK(count == 1);

  for (i = 0; i < expected_every_kind.ports[0].count; ++i) {
    if (expected_every_kind.ports[0].properties[i].kind == VEXLO_KIND_COMPOSITE) {
      composite = &expected_every_kind.ports[0].properties[i];
    }
  }
  CHECK(composite != NULL);
  /* CHECK does not leave the function, so this test keeps the null pointer from being used below. */
  if (composite != NULL) {
    OK(vexlo_property_set_node(port, "c", 1, VEXLO_BINARY, (const uint8_t*)composite->node,
                               composite->node_size));
    OK(vexlo_property_get_node(port, "c", 1, VEXLO_JSON, &json, &json_size));
    /* The JSON bytes are the caller's own buffer, so they stay valid while the property they came
       from is replaced. The way from binary to JSON and back must end in the very bytes it began
       with. */
    OK(vexlo_property_set_node(port, "c", 1, VEXLO_JSON, json, json_size));
    OK(vexlo_property_get_node(port, "c", 1, VEXLO_BINARY, &binary, &binary_size));
    CHECK(same(binary, binary_size, composite->node, composite->node_size));
    vexlo_free(json);
    vexlo_free(binary);
  }
  vexlo_message_free(port);
}

/* Borrowed ports: changed through the port, seen in the response; left alone by
   vexlo_message_free; copied into a message of their own; removed by position. */
static void test_ports(void) {
  vexlo_message* response = NULL;
  vexlo_message* first = NULL;
  vexlo_message* second = NULL;
  vexlo_message* again = NULL;
  vexlo_message* copy = NULL;
  size_t count = 0;
  uint32_t number = 0;
  OK(vexlo_message_new(VEXLO_BROWSE_RESPONSE_OUT, &response));
  OK(vexlo_port_add(response, &first));
  OK(vexlo_port_add(response, &second));
  OK(vexlo_property_set_u32(second, "n", 1, 2));
  /* Must have no effect on a borrowed port: the read through the response just below still has to
     find 2. */
  vexlo_message_free(second);
  OK(vexlo_port_at(response, 1, &again));
  OK(vexlo_property_get_u32(again, "n", 1, &number));
  CHECK(number == 2);
  OK(vexlo_message_copy(again, &copy));
  /* Port 1 moves down to position 0, and the value 2 found there shows that the right port was
     removed. The port is fetched again after this, as the pointers from before the removal are not
     relied on. */
  OK(vexlo_port_remove(response, 0));
  OK(vexlo_port_count(response, &count));
  CHECK(count == 1);
  OK(vexlo_port_at(response, 0, &again));
  OK(vexlo_property_get_u32(again, "n", 1, &number));
  CHECK(number == 2);
  vexlo_message_free(response);
  /* Reset so that the 2 checked next can only come from the copy, which has to outlive the
     response. */
  number = 0;
  OK(vexlo_property_get_u32(copy, "n", 1, &number));
  CHECK(number == 2 && vexlo_message_class(copy) == VEXLO_PORT_INFO);
  vexlo_message_free(copy);
}

/* Every error C can cause, each leaving the outputs as they were. */
static void test_errors(void) {
  /* A property bag with two keys, "a" and "b", but one value, to bring about the error of unequal
     counts. */
  static const char unequal[] =
      "{\"kind\":\"CompositeType\",\"name\":\"PortInfo\",\"children\":[{\"kind\":"
      "\"DictionaryType\","
      "\"name\":\"PropertyBag\",\"keys\":{\"kind\":\"SequenceType<std::wstring>\",\"name\":"
      "\"keys\",\"values\":[\"a\",\"b\"]},\"values\":{\"kind\":\"AnyTypeSequenceType\",\"name\":"
      "\"values\",\"elements\":[{\"kind\":\"AnyTypeServiceType\",\"name\":\"value\",\"node\":"
      "null}]}}]}";
  /* A well-formed tree whose only trouble is the name of its root, so the decode fails on the
     search for a class and not on the encoding. */
  static const char other_root[] =
      "{\"kind\":\"CompositeType\",\"name\":\"Other\",\"children\":[]}";
  const struct expected_message* close = &expected_classes[VEXLO_CLOSE_IN];
  vexlo_message* status = NULL;
  vexlo_message* port = NULL;
  /* The address of a real variable, used only for comparison and never followed. Unlike a null
     start, it shows a failed call that sets its output to null. The 77s and "untouched" below
     serve the same end. */
  vexlo_message* untouched = (vexlo_message*)&failures;
  vexlo_limits limits = VEXLO_LIMITS_INIT;
  uint8_t* bytes = (uint8_t*)&failures;
  size_t size = 77;
  uint32_t number = 77;
  int32_t integer = 77;
  int flag = 77;
  const char* text = "untouched";
  OK(vexlo_message_new(VEXLO_SERVER_STATUS_OUT, &status));
  OK(vexlo_message_new(VEXLO_PORT_INFO, &port));
  /* The port must hold exactly this one property until the test of vexlo_property_key, whose
     expected message says "past the 1 properties". */
  OK(vexlo_property_set_text(port, "t", 1, "x", 1));

  /* Arguments. */
  FAILS(vexlo_message_new(10, &untouched), VEXLO_E_ARGUMENT, "10 is no message class");
  FAILS(vexlo_message_new(VEXLO_CLOSE_IN, NULL), VEXLO_E_ARGUMENT, "out is null");
  FAILS(vexlo_message_copy(NULL, &untouched), VEXLO_E_ARGUMENT, "vexlo_message_copy");
  FAILS(vexlo_encode(status, 2, &bytes, &size), VEXLO_E_ARGUMENT, "2 is no wire form");
  FAILS(vexlo_encode(NULL, VEXLO_BINARY, &bytes, &size), VEXLO_E_ARGUMENT, "message is null");
  FAILS(vexlo_decode(NULL, 3, VEXLO_BINARY, -1, NULL, &untouched), VEXLO_E_ARGUMENT,
        "bytes is null");
  FAILS(vexlo_decode((const uint8_t*)close->binary, close->binary_size, VEXLO_BINARY, 10, NULL,
                     &untouched),
        VEXLO_E_ARGUMENT, "10 is no message class");
  /* Stays 0 only for the next call; it is set back before the limits are used again, or that later
     call would fail on the version instead. */
  limits.version = 0;
  FAILS(vexlo_decode((const uint8_t*)close->binary, close->binary_size, VEXLO_BINARY, -1, &limits,
                     &untouched),
        VEXLO_E_ARGUMENT, "version is 0");
  /* Three ways for a member to be wrong, each with its own message: 99 is no member of any class,
     102 belongs to other classes, and 104 belongs to this one but holds a text. */
  FAILS(vexlo_get_u32(status, 99, &number), VEXLO_E_ARGUMENT, "99 is no member");
  FAILS(vexlo_get_u32(status, VEXLO_BROWSE_ID, &number), VEXLO_E_ARGUMENT,
        "a ServerStatusOut has no member 102 (BrowseId)");
  FAILS(vexlo_get_u32(status, VEXLO_SERVER_STATUS, &number), VEXLO_E_ARGUMENT,
        "member 104 (ServerStatus) is a text");
  FAILS(vexlo_set_u32(status, VEXLO_SERVER_STATUS, 1), VEXLO_E_ARGUMENT, "vexlo_set_u32");
  FAILS(vexlo_get_text(status, VEXLO_SERVICE_ID, &text, &size), VEXLO_E_ARGUMENT,
        "member 100 (ServiceId) is a number");
  FAILS(vexlo_set_text(status, VEXLO_SERVICE_SPECIFICATION, "x", 1), VEXLO_E_ARGUMENT,
        "has no member 107");
  /* A null text is accepted only with size 0, as test_texts does; with any other size it is an
     error. */
  FAILS(vexlo_set_text(status, VEXLO_SERVER_STATUS, NULL, 1), VEXLO_E_ARGUMENT, "null");
  FAILS(vexlo_set_text(status, VEXLO_SERVER_STATUS, NULL, SIZE_MAX), VEXLO_E_ARGUMENT,
        "null with a size of " SIZE_MAX_TEXT);
  FAILS(vexlo_port_count(status, &size), VEXLO_E_ARGUMENT,
        "the response is a ServerStatusOut, not a BrowseResponseOut");
  FAILS(vexlo_port_at(port, 0, &untouched), VEXLO_E_ARGUMENT, "vexlo_port_at");
  FAILS(vexlo_property_count(status, &size), VEXLO_E_ARGUMENT, "not a PortInfo");
  FAILS(vexlo_property_set_u32(status, "k", 1, 1), VEXLO_E_ARGUMENT, "not a PortInfo");
  FAILS(vexlo_property_key(port, 1, &text, &size), VEXLO_E_ARGUMENT,
        "property 1 is past the 1 properties");
  FAILS(vexlo_property_get_node(port, "t", 1, 5, &bytes, &size), VEXLO_E_ARGUMENT,
        "5 is no wire form");
  {
    /* A response without ports, for which even position 0 is past the end. */
    vexlo_message* response = NULL;
    OK(vexlo_message_new(VEXLO_BROWSE_RESPONSE_OUT, &response));
    FAILS(vexlo_port_at(response, 0, &untouched), VEXLO_E_ARGUMENT, "port 0 is past the 0 ports");
    FAILS(vexlo_port_at(response, SIZE_MAX, &untouched), VEXLO_E_ARGUMENT,
          "port " SIZE_MAX_TEXT " is past the 0 ports");
    FAILS(vexlo_port_remove(response, 0), VEXLO_E_ARGUMENT, "vexlo_port_remove");
    vexlo_message_free(response);
  }

  /* Texts that are not strict UTF-8: overlong, a surrogate, past U+10FFFF, cut short. */
  FAILS(vexlo_set_text(status, VEXLO_SERVER_STATUS, "ab\xC0\x80", 4), VEXLO_E_UTF8, "byte 2");
  /* These bytes would decode to U+D800, a surrogate. The offset in the message is where the bad
     character begins: 0 here, and 2 in the call above, after "ab". */
  FAILS(vexlo_set_text(status, VEXLO_SERVER_STATUS, "\xED\xA0\x80", 3), VEXLO_E_UTF8, "byte 0");
  FAILS(vexlo_property_set_text(port, "k", 1, "\xF4\x90\x80\x80", 4), VEXLO_E_UTF8, "the text");
  /* Two bytes of a three-byte character. The key must be checked before it is looked up, or the
     call would say that no such property exists. */
  FAILS(vexlo_property_get_u32(port, "\xE2\x9C", 2, &number), VEXLO_E_UTF8, "the key");

  /* Properties of another kind, or none. */
  FAILS(vexlo_property_get_u32(port, "t", 1, &number), VEXLO_E_KIND,
        "the property \"t\" holds a text, not an unsigned number");
  FAILS(vexlo_property_get_i32(port, "t", 1, &integer), VEXLO_E_KIND, "vexlo_property_get_i32");
  FAILS(vexlo_property_get_bool(port, "t", 1, &flag), VEXLO_E_KIND, "vexlo_property_get_bool");
  /* Added only now, so that the count of one property above still held. */
  OK(vexlo_property_set_u32(port, "u", 1, 1));
  FAILS(vexlo_property_get_text(port, "u", 1, &text, &size), VEXLO_E_KIND,
        "holds an unsigned number, not a text");
  OK(vexlo_property_set_node(port, "e", 1, VEXLO_BINARY, NULL, 0));
  FAILS(vexlo_property_get_bool(port, "e", 1, &flag), VEXLO_E_KIND,
        "holds no value, not a truth value");
  FAILS(vexlo_property_get_text(port, "missing", 7, &text, &size), VEXLO_E_NOT_FOUND,
        "no property of the key \"missing\"");
  FAILS(vexlo_property_remove(port, "missing", 7), VEXLO_E_NOT_FOUND, "vexlo_property_remove");

  /* The C++ library's own errors, with their descriptions. */
  FAILS(vexlo_decode((const uint8_t*)unequal, sizeof unequal - 1, VEXLO_JSON, VEXLO_PORT_INFO, NULL,
                     &untouched),
        VEXLO_E_UNEQUAL_KEY_VALUE_COUNT, "The number of key and value elements must be equal");
  FAILS(vexlo_decode((const uint8_t*)other_root, sizeof other_root - 1, VEXLO_JSON, -1, NULL,
                     &untouched),
        VEXLO_E_MALFORMED_TREE, "the root \"Other\" names none of the message classes");
  /* The bytes are a valid message of another class. Decoding them as the class asked for must fail
     and name the child that is missing. */
  FAILS(vexlo_decode((const uint8_t*)close->binary, close->binary_size, VEXLO_BINARY,
                     VEXLO_SERVICE_CREATE_IN, NULL, &untouched),
        VEXLO_E_MALFORMED_TREE, "ServiceSpecification");
  /* An empty expected text is found in any message, so here FAILS checks the code and the form of
     the message but not its words. */
  FAILS(vexlo_decode((const uint8_t*)"VXTB", 4, VEXLO_BINARY, -1, NULL, &untouched),
        VEXLO_E_MALFORMED_ENCODING, "");
  FAILS(vexlo_property_set_node(port, "k", 1, VEXLO_JSON, (const uint8_t*)"{", 1),
        VEXLO_E_MALFORMED_ENCODING, "");
  /* With the version valid again, the limit of 8 bytes is what stops a message that decodes
     without it. */
  limits.version = VEXLO_LIMITS_VERSION;
  limits.max_bytes = 8;
  FAILS(vexlo_decode((const uint8_t*)close->binary, close->binary_size, VEXLO_BINARY, -1, &limits,
                     &untouched),
        VEXLO_E_LIMIT_EXCEEDED, "");

  /* Nothing failed call wrote to an output. */
  CHECK(untouched == (vexlo_message*)&failures && bytes == (uint8_t*)&failures && size == 77);
  /* These hold only if every failed call above left its outputs alone, so a new failing call
     belongs before this point and should use the same variables. */
  CHECK(number == 77 && integer == 77 && flag == 77 && strcmp(text, "untouched") == 0);
  /* A success leaves the last error as it was. */
  OK(vexlo_property_count(port, &size));
  /* The code is still that of the decode stopped by max_bytes, the last failure above. The
     successful count call writes to size, so it has to come after the check for 77. */
  CHECK(vexlo_last_error_code() == VEXLO_E_LIMIT_EXCEEDED);
  vexlo_message_free(status);
  vexlo_message_free(port);
}

/* Input texts in messages: quoted and escaped as the library quotes them, cut after their
   first characters with their length, and a message that outgrows the last error's room cut
   between characters (FAILS checks each message for strict UTF-8 and control characters). */
static void test_message_texts(void) {
  static const char tag[] = "\xF3\xA0\x80\xA0"; /* U+E0020, shown as \u{E0020} */
  static const char face[] = "\xF0\x9F\x98\x80";
  static const char control_root[] =
      "{\"kind\":\"CompositeType\",\"name\":\"a\\nb\\u001b[31m\",\"children\":[]}";
  /* Large enough for the 300 k's and for the longest shifted key, 3 + 50 * 4 + 14 * 4 = 259 bytes.
     It is never ended with a null byte; the size passed says how much counts. */
  static char key[400];
  /* The longest content is 32 + 600 + 16 = 648 bytes. */
  static char root[800];
  vexlo_message* port = NULL;
  vexlo_message* untouched = NULL;
  uint32_t number = 0;
  size_t size;
  size_t i;
  int shift;
  OK(vexlo_message_new(VEXLO_PORT_INFO, &port));

  FAILS(vexlo_decode((const uint8_t*)control_root, sizeof control_root - 1, VEXLO_JSON, -1, NULL,
                     &untouched),
        VEXLO_E_MALFORMED_TREE, "the root \"a\\nb\\u{1B}[31m\" names none of the message classes");
  for (i = 0; i < 300; ++i) key[i] = 'k';
  FAILS(vexlo_property_get_u32(port, key, 300, &number), VEXLO_E_NOT_FOUND,
        "kkkkkkkk\"... (300 characters)");

  /* A root of 300 x U+00E9. */
  size = 0;
  /* 32 is the length of this opening without its null byte, and 16 below that of the ending. Both
     numbers must change with the strings. */
  memcpy(root, "{\"kind\":\"CompositeType\",\"name\":\"", 32);
  size = 32;
  /* Each character takes two bytes, 600 in all, so the 300 in the expected message shows that
     characters are counted and not bytes. */
  for (i = 0; i < 300; ++i, size += 2) memcpy(root + size, "\xC3\xA9", 2);
  memcpy(root + size, "\",\"children\":[]}", 16);
  size += 16;
  FAILS(vexlo_decode((const uint8_t*)root, size, VEXLO_JSON, -1, NULL, &untouched),
        VEXLO_E_MALFORMED_TREE, "... (300 characters) names none");

  /* Keys whose message passes 511 bytes, each shifted by a byte more, so that the cut falls
     inside a four-byte character in some of them. */
  for (shift = 0; shift < 4; ++shift) {
    size = 0;
    for (i = 0; i < (size_t)shift; ++i) key[size++] = 'a';
    for (i = 0; i < 50; ++i, size += 4) memcpy(key + size, tag, 4);
    for (i = 0; i < 14; ++i, size += 4) memcpy(key + size, face, 4);
    FAILS(vexlo_property_get_u32(port, key, size, &number), VEXLO_E_NOT_FOUND,
          "\\u{E0020}\\u{E0020}");
  }
  CHECK(untouched == NULL && number == 0);
  vexlo_message_free(port);
}

/* A value whose node bears a name: the kind and getter see through it, and its node keeps it. */
static void test_named_value(void) {
  /* The check at the end compares whole bytes, so this must be written just as the library writes
     it: the same order of fields and no spaces. */
  static const char named[] = "{\"kind\":\"ScalarType<unsigned int>\",\"name\":\"n\",\"value\":5}";
  vexlo_message* port = NULL;
  uint8_t* node = NULL;
  size_t size = 0;
  uint32_t number = 0;
  int kind = 0;
  OK(vexlo_message_new(VEXLO_PORT_INFO, &port));
  OK(vexlo_property_set_node(port, "k", 1, VEXLO_JSON, (const uint8_t*)named, sizeof named - 1));
  OK(vexlo_property_kind(port, "k", 1, &kind));
  OK(vexlo_property_get_u32(port, "k", 1, &number));
  CHECK(kind == VEXLO_KIND_UNSIGNED && number == 5);
  OK(vexlo_property_get_node(port, "k", 1, VEXLO_JSON, &node, &size));
  CHECK(same(node, size, named, sizeof named - 1));
  vexlo_free(node);
  vexlo_message_free(port);
}

/* Every code by its name, and none for a number that is no code. */
static void test_error_names(void) {
  /* A null name marks a number that must have no name; those rows stand for a negative number, a
     small one and a large one. */
  static const struct {
    int code;
    const char* name;
  } names[] = {
      {VEXLO_OK, "VEXLO_OK"},
      {VEXLO_E_ARGUMENT, "VEXLO_E_ARGUMENT"},
      {VEXLO_E_UTF8, "VEXLO_E_UTF8"},
      {VEXLO_E_NO_MEMORY, "VEXLO_E_NO_MEMORY"},
      {VEXLO_E_KIND, "VEXLO_E_KIND"},
      {VEXLO_E_NOT_FOUND, "VEXLO_E_NOT_FOUND"},
      {VEXLO_E_UNEQUAL_KEY_VALUE_COUNT, "VEXLO_E_UNEQUAL_KEY_VALUE_COUNT"},
      {VEXLO_E_MALFORMED_TREE, "VEXLO_E_MALFORMED_TREE"},
      {VEXLO_E_MALFORMED_ENCODING, "VEXLO_E_MALFORMED_ENCODING"},
      {VEXLO_E_LIMIT_EXCEEDED, "VEXLO_E_LIMIT_EXCEEDED"},
      {VEXLO_E_UNENCODABLE_TREE, "VEXLO_E_UNENCODABLE_TREE"},
      {VEXLO_E_INTERNAL, "VEXLO_E_INTERNAL"},
      {-1, NULL},
      {1, NULL},
      {200, NULL},
  };
  size_t i;
  for (i = 0; i < sizeof names / sizeof names[0]; ++i) {
    const char* name = vexlo_error_name(names[i].code);
    /* The null cases are settled before strcmp, which must not be given a null pointer on either
       side. */
    CHECK(names[i].name == NULL ? name == NULL : name != NULL && strcmp(name, names[i].name) == 0);
  }
}

int main(void) {
  int c;
  /* Has to come before any call that can fail: a success does not clear the last error, so the
     starting state could not be seen later. */
  CHECK(vexlo_last_error_code() == 0 && strcmp(vexlo_last_error_message(), "") == 0);
  test_listing();
  for (c = 0; c <= VEXLO_BROWSE_RESPONSE_OUT; ++c) round_trip(c, &expected_classes[c]);
  /* One more PortInfo, with values of the kinds that test_properties also searches for its
     composite. */
  round_trip(VEXLO_PORT_INFO, &expected_every_kind);
  test_texts();
  test_properties();
  test_ports();
  test_errors();
  test_message_texts();
  test_named_value();
  test_error_names();
  /* Both must accept null and do nothing, as free does in C; other tests may reach them with null
     after a failed call. */
  vexlo_message_free(NULL);
  vexlo_free(NULL);
  CHECK(vexlo_message_class(NULL) == -1);
  if (failures != 0) {
    fprintf(stderr, "%d checks failed\n", failures);
    /* Becomes the exit code of the process, also in the freestanding build, where mainCRTStartup
       passes it to ExitProcess. */
    return 1;
  }
  printf("all checks passed\n");
  return 0;
}

#if defined(VEXLO_TEST_FREESTANDING)
/* The entry that lld-link is given (/entry), in place of the C runtime's. */
void __cdecl mainCRTStartup(void) { ExitProcess((unsigned int)main()); }
#endif
