/* The shapes of what write_c_expected writes for the C interface's test: each message class
   filled by the C++ library, as values to set through the C calls and as the bytes those calls
   must then encode. Texts and bytes are given as pointer and size (NULL, 0 for none). */
#ifndef VEXLOCOMMON_TESTS_C_EXPECTED_H_
#define VEXLOCOMMON_TESTS_C_EXPECTED_H_

#include <stddef.h>
#include <stdint.h>

/* A child of the message's tree that a member call reaches, in tree order. */
struct expected_member {
  const char* name;
  int is_text;
  uint32_t number;
  const char* text;
  size_t text_size;
};

/* A property, in code point order of the keys: its kind, its value for the scalar kinds
   (integer also for bool) and the binary form of its node (none for an empty value). */
struct expected_property {
  const char* key;
  size_t key_size;
  int kind;
  uint32_t number;
  int32_t integer;
  const char* text;
  size_t text_size;
  const char* node;
  size_t node_size;
};

struct expected_port {
  const struct expected_property* properties;
  size_t count;
};

/* A message: for a PortInfo its one port is itself, for a BrowseResponseOut its records. */
struct expected_message {
  const char* name;
  const struct expected_member* members;
  size_t member_count;
  const struct expected_port* ports;
  size_t port_count;
  const char* binary;
  size_t binary_size;
  const char* json;
  size_t json_size;
};

#endif /* VEXLOCOMMON_TESTS_C_EXPECTED_H_ */
