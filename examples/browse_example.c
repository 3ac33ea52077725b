/* The browse service from C: a request encoded for sending, a response decoded from the bytes
   that came back, its ports and their properties walked, and an error handled. */
#include <stdio.h>

#include <vexlo_c.h>

/* Prints a port's properties in key order, each by its kind. */
static int print_port(const vexlo_message* port) {
  size_t count = 0, i;
  if (vexlo_property_count(port, &count) != VEXLO_OK) return -1;
  for (i = 0; i < count; ++i) {
    const char* key;
    const char* text;
    size_t key_size, text_size;
    uint32_t number;
    int kind;
    if (vexlo_property_key(port, i, &key, &key_size) != VEXLO_OK ||
        vexlo_property_kind(port, key, key_size, &kind) != VEXLO_OK) {
      return -1;
    }
    if (kind == VEXLO_KIND_TEXT &&
        vexlo_property_get_text(port, key, key_size, &text, &text_size) == VEXLO_OK) {
      printf("  %.*s = \"%.*s\"\n", (int)key_size, key, (int)text_size, text);
    } else if (kind == VEXLO_KIND_UNSIGNED &&
               vexlo_property_get_u32(port, key, key_size, &number) == VEXLO_OK) {
      printf("  %.*s = %lu\n", (int)key_size, key, (unsigned long)number);
    } else {
      printf("  %.*s: a value of kind %d\n", (int)key_size, key, kind);
    }
  }
  return 0;
}

/* A response as a server would send it: one port with a name and a rate. */
static int server_reply(uint8_t** bytes, size_t* size) {
  vexlo_message* response = NULL;
  vexlo_message* port = NULL; /* borrowed from the response: never freed by us */
  int code = vexlo_message_new(VEXLO_BROWSE_RESPONSE_OUT, &response);
  if (code == VEXLO_OK) code = vexlo_set_u32(response, VEXLO_BROWSE_ID, 7);
  if (code == VEXLO_OK) code = vexlo_port_add(response, &port);
  if (code == VEXLO_OK) code = vexlo_property_set_text(port, "PortName", 8, "COM1", 4);
  if (code == VEXLO_OK) code = vexlo_property_set_u32(port, "BaudRate", 8, 9600);
  if (code == VEXLO_OK) code = vexlo_encode(response, VEXLO_BINARY, bytes, size);
  vexlo_message_free(response);
  return code;
}

int main(void) {
  vexlo_message* request = NULL;
  vexlo_message* response = NULL;
  uint8_t* bytes = NULL;
  size_t size = 0, ports = 0, i;
  const char xml[] = "<browse/>";
  int code;

  /* The request, encoded: these bytes are what goes to the server. */
  code = vexlo_message_new(VEXLO_START_BROWSE_IN, &request);
  if (code == VEXLO_OK) code = vexlo_set_u32(request, VEXLO_SESSION_ID, 42);
  if (code == VEXLO_OK) code = vexlo_set_text(request, VEXLO_BROWSE_PARAMETERS, xml, sizeof xml - 1);
  if (code == VEXLO_OK) code = vexlo_encode(request, VEXLO_BINARY, &bytes, &size);
  vexlo_message_free(request);
  if (code != VEXLO_OK) goto failed;
  printf("request: %lu bytes\n", (unsigned long)size);
  vexlo_free(bytes);

  /* The reply, decoded whatever its class (-1: the class its root names), then walked. */
  code = server_reply(&bytes, &size);
  if (code == VEXLO_OK) code = vexlo_decode(bytes, size, VEXLO_BINARY, -1, NULL, &response);
  vexlo_free(bytes);
  if (code != VEXLO_OK) goto failed;
  if (vexlo_message_class(response) == VEXLO_BROWSE_RESPONSE_OUT &&
      vexlo_port_count(response, &ports) == VEXLO_OK) {
    for (i = 0; i < ports; ++i) {
      vexlo_message* port;
      printf("port %lu:\n", (unsigned long)i);
      if (vexlo_port_at(response, i, &port) != VEXLO_OK || print_port(port) != 0) break;
    }
  }
  vexlo_message_free(response);

  /* An error: bytes cut short are refused with a code and a message, and nothing is made. */
  code = vexlo_decode((const uint8_t*)"VXTB", 4, VEXLO_BINARY, -1, NULL, &response);
  if (code == VEXLO_E_MALFORMED_ENCODING) {
    printf("refused as expected (%d): %s\n", code, vexlo_last_error_message());
    return 0;
  }

failed:
  fprintf(stderr, "error %d: %s\n", vexlo_last_error_code(), vexlo_last_error_message());
  return 1;
}
