/** \file vexlo_c.h
   The C interface of VexloCommon, for callers that cannot share the C++ library's
   toolchain and runtime (C, and any language that calls C: C#, Python, Rust, Go, Delphi, ...).

   Every message of the browse service is an opaque vexlo_message, made, read, changed, copied,
   encoded and decoded through the functions below; texts are UTF-8 given as pointer and length.
   Functions that return int return VEXLO_OK or an error code and leave their outputs untouched
   on error; the last failure's code and message are kept per thread
   (vexlo_last_error_code, vexlo_last_error_message). Distinct messages may be used on any
   threads at once; one message (a response with its ports) by one thread at a time.

   ```
     vexlo_message* request = NULL;
     uint8_t* bytes = NULL;
     size_t size = 0;
     if (vexlo_message_new(VEXLO_STOP_BROWSE_IN, &request) == VEXLO_OK &&
         vexlo_set_u32(request, VEXLO_BROWSE_ID, 300) == VEXLO_OK &&
         vexlo_encode(request, VEXLO_BINARY, &bytes, &size) == VEXLO_OK) {
       send(bytes, size);
       vexlo_free(bytes);
     } else {
       fprintf(stderr, "%s\n", vexlo_last_error_message());
     }
     vexlo_message_free(request);
   ```

   The header is C89 and C++98 alike and includes nothing but <stddef.h> and <stdint.h>. */
#ifndef VEXLOCOMMON_VEXLO_C_H_
#define VEXLOCOMMON_VEXLO_C_H_

#include <stddef.h>
#include <stdint.h>

/** \def VEXLO_CALL
   The calling convention is part of every declaration: a 32-bit Windows caller whose default is
   another one (stdcall) still calls these as the library defines them. */
#if defined(_WIN32)
#define VEXLO_CALL __cdecl
#else
#define VEXLO_CALL
#endif

/** \def VEXLO_C_API
   What each function carries: the DLL's import attribute for its callers on Windows, the export
   attribute as the library is built; a caller that links the library in its own way may define
   it first. */
#ifndef VEXLO_C_API
#if defined(_WIN32)
#if defined(VEXLO_C_BUILDING)
#define VEXLO_C_API __declspec(dllexport)
#else
#define VEXLO_C_API __declspec(dllimport)
#endif
#elif defined(__GNUC__) && defined(VEXLO_C_BUILDING)
#define VEXLO_C_API __attribute__((visibility("default")))
#else
#define VEXLO_C_API
#endif
#endif

#ifdef __cplusplus
extern "C" {
#endif

/** A message of one of the classes below; freed with vexlo_message_free. */
typedef struct vexlo_message vexlo_message;

/** The message classes. These numbers never change; new classes are appended. */
/** \{ */
#define VEXLO_SERVICE_CREATE_IN 0
#define VEXLO_SESSION_OPEN_IN 1
#define VEXLO_START_BROWSE_IN 2
#define VEXLO_STOP_BROWSE_IN 3
#define VEXLO_CLOSE_IN 4
#define VEXLO_SERVER_STATUS_OUT 5
#define VEXLO_SESSION_STATUS_OUT 6
#define VEXLO_BROWSE_STATUS_OUT 7
#define VEXLO_PORT_INFO 8
#define VEXLO_BROWSE_RESPONSE_OUT 9
/** \} */

/** The wire forms. */
/** \{ */
#define VEXLO_BINARY 0
#define VEXLO_JSON 1
/** \} */

/** The members, numbered apart from the classes so that a mix-up is refused at run time.
   Numbers: */
/** \{ */
#define VEXLO_SERVICE_ID 100
#define VEXLO_SESSION_ID 101
#define VEXLO_BROWSE_ID 102
#define VEXLO_STATUS_CODE 103
/** \} */
/** Texts: */
/** \{ */
#define VEXLO_SERVER_STATUS 104
#define VEXLO_SESSION_STATUS 105
#define VEXLO_BROWSE_STATUS 106
/** \} */
/** XML texts: */
/** \{ */
#define VEXLO_SERVICE_SPECIFICATION 107
#define VEXLO_SESSION_CONFIGURATION 108
#define VEXLO_BROWSE_PARAMETERS 109
/** \} */

/** The kinds of a property's value (vexlo_property_kind), as the wire forms number the node
   kinds; VEXLO_KIND_EMPTY for a property that holds no value. */
/** \{ */
#define VEXLO_KIND_EMPTY (-1)
#define VEXLO_KIND_COMPOSITE 0
#define VEXLO_KIND_UNSIGNED 1
#define VEXLO_KIND_INT 2
#define VEXLO_KIND_BOOL 3
#define VEXLO_KIND_TEXT 4
#define VEXLO_KIND_SEQUENCE_UNSIGNED 5
#define VEXLO_KIND_SEQUENCE_TEXT 6
#define VEXLO_KIND_ANY 7
#define VEXLO_KIND_ANY_SEQUENCE 8
#define VEXLO_KIND_DICTIONARY 9
#define VEXLO_KIND_COMPOSITE_SEQUENCE 10
/** \} */

/** Result codes. */
#define VEXLO_OK 0
/** A null pointer, an unknown class, form or member, a member the class lacks, an index past
   the end, a port or property call on a message of another class. */
#define VEXLO_E_ARGUMENT 101
/** A text argument that is not strict UTF-8. */
#define VEXLO_E_UTF8 102
/** Memory ran out. */
#define VEXLO_E_NO_MEMORY 103
/** A property whose value is of another kind than asked for. */
#define VEXLO_E_KIND 104
/** No property of that key. */
#define VEXLO_E_NOT_FOUND 105
/* The codes of the C++ library's errors, the same numbers: */
#define VEXLO_E_UNEQUAL_KEY_VALUE_COUNT 201 /**< a bag whose keys and values differ in number */
#define VEXLO_E_MALFORMED_TREE 202          /**< a tree of another shape than the class reads */
#define VEXLO_E_MALFORMED_ENCODING 203      /**< bytes that encode no tree */
#define VEXLO_E_LIMIT_EXCEEDED 204          /**< an encoding past the decoder's limits */
#define VEXLO_E_UNENCODABLE_TREE 205        /**< a tree the encoders cannot write */
/** Anything else caught at the boundary. */
#define VEXLO_E_INTERNAL 199

/** What vexlo_decode takes at most. Set version to VEXLO_LIMITS_VERSION; a later version
   appends members, which a library that does not know them ignores. */
typedef struct vexlo_limits {
  uint32_t version;   /**< VEXLO_LIMITS_VERSION */
  uint32_t max_depth; /**< levels below the root */
  uint32_t max_nodes; /**< nodes, and the values of every sequence */
  uint32_t max_bytes; /**< size of the input */
} vexlo_limits;
/** The version of vexlo_limits that this header describes. */
#define VEXLO_LIMITS_VERSION 1
/** A vexlo_limits of this version holding the defaults, those that a null `limits` stands for. */
#define VEXLO_LIMITS_INIT \
  { VEXLO_LIMITS_VERSION, 100, 1000000, 67108864 }

/** The library's version: 10000 * major + 100 * minor + patch. */
VEXLO_C_API uint32_t VEXLO_CALL vexlo_version(void);
/** The class's type name in UTF-8 ("ServiceCreateIn", ...); null for an unknown class. */
VEXLO_C_API const char* VEXLO_CALL vexlo_class_name(int message_class);
/** The member at `index` of the class, in the order of its tree; -1 past the end or for an
   unknown class. */
VEXLO_C_API int VEXLO_CALL vexlo_class_member(int message_class, size_t index);

/** A new message of the class, every member zero or empty. */
VEXLO_C_API int VEXLO_CALL vexlo_message_new(int message_class, vexlo_message** out);
/** Frees a message made by vexlo_message_new, vexlo_message_copy or vexlo_decode; null and a
   port borrowed from a response are left alone. */
VEXLO_C_API void VEXLO_CALL vexlo_message_free(vexlo_message* message);
/** The message's class; -1 for null. */
VEXLO_C_API int VEXLO_CALL vexlo_message_class(const vexlo_message* message);
/** A deep copy of the message, owned by the caller (a copy of a borrowed port is its own). */
VEXLO_C_API int VEXLO_CALL vexlo_message_copy(const vexlo_message* message, vexlo_message** out);

/** The message's tree in the form: the bytes in memory freed with vexlo_free. */
VEXLO_C_API int VEXLO_CALL vexlo_encode(const vexlo_message* message, int form, uint8_t** bytes,
                                        size_t* size);
/** A new message of `message_class` read from the tree that `bytes` encode in the form, within
   `limits` (null: the defaults). `message_class` -1 takes the class that the root's name names;
   a root of another name is VEXLO_E_MALFORMED_TREE. */
VEXLO_C_API int VEXLO_CALL vexlo_decode(const uint8_t* bytes, size_t size, int form,
                                        int message_class, const vexlo_limits* limits,
                                        vexlo_message** out);
/** Frees memory the library handed out (the bytes of vexlo_encode, vexlo_property_get_node and
    the flat functions); null: nothing. */
VEXLO_C_API void VEXLO_CALL vexlo_free(void* memory);

/** Number members. */
/** \{ */
VEXLO_C_API int VEXLO_CALL vexlo_get_u32(const vexlo_message* message, int member, uint32_t* value);
VEXLO_C_API int VEXLO_CALL vexlo_set_u32(vexlo_message* message, int member, uint32_t value);
/** \} */
/** Text and XML members. A text handed out points into the message and stays valid until that
   message is next changed or freed; it may hold U+0000, and a null byte follows it. A null
   `text` with `size` 0 is the empty text. */
/** \{ */
VEXLO_C_API int VEXLO_CALL vexlo_get_text(const vexlo_message* message, int member,
                                          const char** text, size_t* size);
VEXLO_C_API int VEXLO_CALL vexlo_set_text(vexlo_message* message, int member, const char* text,
                                          size_t size);
/** \} */

/** The ports of a BrowseResponseOut. A port handed out by vexlo_port_at or vexlo_port_add is a
   PortInfo borrowed from the response: valid until a port is added to or removed from that
   response or the response is freed, and never freed by the caller. */
/** \{ */
VEXLO_C_API int VEXLO_CALL vexlo_port_count(const vexlo_message* response, size_t* count);
VEXLO_C_API int VEXLO_CALL vexlo_port_at(vexlo_message* response, size_t index,
                                         vexlo_message** port);
/** \} */
/** Appends an empty port. */
VEXLO_C_API int VEXLO_CALL vexlo_port_add(vexlo_message* response, vexlo_message** port);
/** Removes the port at `index` and frees it. */
VEXLO_C_API int VEXLO_CALL vexlo_port_remove(vexlo_message* response, size_t index);

/** The properties of a PortInfo, free or borrowed. Keys are UTF-8 given as pointer and length,
   enumerated in code point order; keys and texts handed out stay valid until the port is next
   changed or freed. */
/** \{ */
VEXLO_C_API int VEXLO_CALL vexlo_property_count(const vexlo_message* port, size_t* count);
VEXLO_C_API int VEXLO_CALL vexlo_property_key(const vexlo_message* port, size_t index,
                                              const char** key, size_t* size);
/** \} */
/** The kind of the value (VEXLO_KIND_...), VEXLO_KIND_EMPTY when there is none. The value's
   node may bear a name of its own (a decoded tree may give it one): the kind and the getters
   below see through it, and only vexlo_property_get_node keeps it, so a caller that must give
   the same bytes back takes a value by vexlo_property_get_node and stores it by
   vexlo_property_set_node. */
VEXLO_C_API int VEXLO_CALL vexlo_property_kind(const vexlo_message* port, const char* key,
                                               size_t key_size, int* kind);
/** The value of a property that holds one of that kind. */
/** \{ */
VEXLO_C_API int VEXLO_CALL vexlo_property_get_u32(const vexlo_message* port, const char* key,
                                                  size_t key_size, uint32_t* value);
VEXLO_C_API int VEXLO_CALL vexlo_property_get_i32(const vexlo_message* port, const char* key,
                                                  size_t key_size, int32_t* value);
/** 1 for true, 0 for false. */
VEXLO_C_API int VEXLO_CALL vexlo_property_get_bool(const vexlo_message* port, const char* key,
                                                   size_t key_size, int* value);
VEXLO_C_API int VEXLO_CALL vexlo_property_get_text(const vexlo_message* port, const char* key,
                                                   size_t key_size, const char** text,
                                                   size_t* size);
/** \} */
/** Each set adds the property or replaces its value. */
/** \{ */
VEXLO_C_API int VEXLO_CALL vexlo_property_set_u32(vexlo_message* port, const char* key,
                                                  size_t key_size, uint32_t value);
VEXLO_C_API int VEXLO_CALL vexlo_property_set_i32(vexlo_message* port, const char* key,
                                                  size_t key_size, int32_t value);
/** Any value other than 0 is true. */
VEXLO_C_API int VEXLO_CALL vexlo_property_set_bool(vexlo_message* port, const char* key,
                                                   size_t key_size, int value);
VEXLO_C_API int VEXLO_CALL vexlo_property_set_text(vexlo_message* port, const char* key,
                                                   size_t key_size, const char* text, size_t size);
/** \} */
/** A value of any kind as the wire form of its node, in memory freed with vexlo_free; an empty
   value is VEXLO_E_KIND. */
VEXLO_C_API int VEXLO_CALL vexlo_property_get_node(const vexlo_message* port, const char* key,
                                                   size_t key_size, int form, uint8_t** bytes,
                                                   size_t* size);
/** Stores the node that `bytes` encode in the form (default limits); null bytes with size 0
   store an empty value. */
VEXLO_C_API int VEXLO_CALL vexlo_property_set_node(vexlo_message* port, const char* key,
                                                   size_t key_size, int form, const uint8_t* bytes,
                                                   size_t size);
/** Removes the property of that key; VEXLO_E_NOT_FOUND when there is none. */
VEXLO_C_API int VEXLO_CALL vexlo_property_remove(vexlo_message* port, const char* key,
                                                 size_t key_size);

/** The code of this thread's last failure, 0 before any. */
VEXLO_C_API int VEXLO_CALL vexlo_last_error_code(void);
/** What that failure was, in UTF-8: never null, empty before any failure, owned by the library
   and valid until the next failing call on this thread. It is valid UTF-8 on one line, with no
   control character, at most 511 bytes and cut between characters; input texts in it (keys,
   names) are quoted, escaped and cut after their first characters with their whole length. */
VEXLO_C_API const char* VEXLO_CALL vexlo_last_error_message(void);

/** The name of a result code as this header defines it ("VEXLO_OK", "VEXLO_E_KIND", ...), a
   static text; null for a number that is no code. Since version VEXLO_C_1.1 of the library. */
VEXLO_C_API const char* VEXLO_CALL vexlo_error_name(int code);

/** The flat buffer, since version VEXLO_C_1.1 of the library.

    A whole message in one block of memory, for a caller of another language that crosses
    into the library once a message and takes the message apart (or puts it together) in
    bulk: counts and numbers in arrays of 32-bit words, every key and text in one pool of
    UTF-8, the kind of each value in a byte. It is not a third wire form: it never travels,
    and its layout may change with the library's minor version (the header's version tells
    one layout from another). Only vexlo_decode_flat and vexlo_encode_flat read and write it.

    Every number is a 32-bit unsigned word, little-endian, whatever the machine; the columns
    follow each other with no gap, in this order, and fill the buffer exactly:

    | bytes | what |
    | --- | --- |
    | 4 | magic "VXFL" |
    | 4 | version: VEXLO_FLAT_VERSION |
    | 4 | size: the whole buffer's bytes |
    | 4 | class: VEXLO_SERVICE_CREATE_IN ... VEXLO_BROWSE_RESPONSE_OUT |
    | 4 | M: the members, as many as the class has (vexlo_class_member) |
    | 4 | P: the ports: a BrowseResponseOut's records, 1 for a PortInfo, else 0 |
    | 4 | N: the properties of all ports |
    | 4 | T: the texts of the pool |
    | 4 | the pool's bytes |
    | 4 | Q: the nodes |
    | 4 | the nodes' bytes |
    | 4 M | the members in the class's order: a number's value, a text's (or XML's) index |
    | 4 P | each port's count of properties (they sum to N) |
    | 4 N | each property's key, a text index |
    | 4 N | each property's value, by its kind byte (below) |
    | 4 Q | each node's size in bytes (they sum to the nodes' bytes) |
    | N | each property's kind byte |
    | pool | the T texts, each strict UTF-8, then the byte 0xFF (which UTF-8 never holds) |
    | nodes | the Q nodes, each in the binary wire form, one after the other |

    The properties are those of port 0 first, then of port 1, ...; within a port in code point
    order of their keys (UTF-8 byte order), each key once. Text i is the i-th piece of the pool
    between separators; keys that repeat across ports are one text.

    A kind byte is the wire forms' tag of the value's node (its VEXLO_KIND_ + 1):
    - 0 (VEXLO_FLAT_EMPTY): no value; the value word is 0.
    - 2 (VEXLO_FLAT_UNSIGNED), 3 (VEXLO_FLAT_INT, the word is the int's two's complement),
      4 (VEXLO_FLAT_BOOL, 0 or 1), 5 (VEXLO_FLAT_TEXT, the word is a text index): a scalar
      without a name of its own, held flat.
    - VEXLO_FLAT_CARRIED (0x80) + the tag: a value of any other kind, or a scalar with a name,
      carried as its node in the binary wire form (what vexlo_property_get_node gives); the
      word is the node's index, and the nodes come in the order of the properties that carry
      them.

    A buffer that the library did not write is checked as strictly as wire bytes: a layout
    of another version, a size, count, index or kind that does not fit, a text that is not
    strict UTF-8 (or holds a separator), keys out of order or repeated, or a node of another
    kind than its byte says are VEXLO_E_MALFORMED_ENCODING, and nothing past the buffer's end
    is ever read. */
/** \{ */
#define VEXLO_FLAT_VERSION 1
#define VEXLO_FLAT_HEADER_SIZE 44
#define VEXLO_FLAT_SEPARATOR 0xFF
#define VEXLO_FLAT_EMPTY 0
#define VEXLO_FLAT_UNSIGNED 2
#define VEXLO_FLAT_INT 3
#define VEXLO_FLAT_BOOL 4
#define VEXLO_FLAT_TEXT 5
#define VEXLO_FLAT_CARRIED 0x80
/** \} */

/** The message that `bytes` encode in the form, as vexlo_decode reads it (the same refusals
    with the same codes and messages), as a flat buffer in memory freed with vexlo_free.
    Since version VEXLO_C_1.1 of the library. */
VEXLO_C_API int VEXLO_CALL vexlo_decode_flat(const uint8_t* bytes, size_t size, int form,
                                             int message_class, const vexlo_limits* limits,
                                             uint8_t** flat, size_t* flat_size);
/** The message of a flat buffer in the form, as vexlo_encode writes it, in memory freed with
    vexlo_free. `limits` (null: the defaults) bound the buffer's size and each carried node as
    vexlo_decode bounds wire bytes. Since version VEXLO_C_1.1 of the library. */
VEXLO_C_API int VEXLO_CALL vexlo_encode_flat(const uint8_t* flat, size_t flat_size, int form,
                                             const vexlo_limits* limits, uint8_t** bytes,
                                             size_t* size);

#ifdef __cplusplus
}
#endif

#endif /* VEXLOCOMMON_VEXLO_C_H_ */
