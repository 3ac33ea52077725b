/*
 * Parses and prints listening addresses. A leading bracket selects the IPv6 form, and both forms
 * then share the address and port checks.
 */
#include "ListenAddress.h"

#include <system_error>

#include "Options.h"
#include "Stream.h"

namespace VexloBrowse {

std::string ListenAddress::Text() const { return TextWithPort(port); }

std::string ListenAddress::TextWithPort(unsigned short bound) const {
  return EndpointText(asio::ip::tcp::endpoint(address, bound));
}

bool ParseListenAddress(const std::string& text, ListenAddress& parsed, std::string& why) {
  std::string host;
  std::string port;
  const bool v6 = !text.empty() && text.front() == '[';
  if (v6) {
    // For [::1]:5150 the match is at 4, giving host ::1 and port 5150.
    const auto close = text.find("]:");
    if (close == std::string::npos) {
      why = "an IPv6 address is written [ADDR]:PORT";
      return false;
    }
    host = text.substr(1, close - 1);
    port = text.substr(close + 2);
  } else {
    // The last colon splits, so an unbracketed ::1:5150 yields host ::1, which the IPv4 parser
    // refuses with the bracket hint.
    const auto colon = text.rfind(':');
    if (colon == std::string::npos) {
      why = "no port: write ADDR:PORT";
      return false;
    }
    host = text.substr(0, colon);
    port = text.substr(colon + 1);
  }
  std::error_code error;
  if (v6) {
    parsed.address = asio::ip::make_address_v6(host, error);
  } else {
    parsed.address = asio::ip::make_address_v4(host, error);
  }
  if (error) {
    why = v6 ? "not an IPv6 address" : "not an IPv4 address (an IPv6 one is written [ADDR]:PORT)";
    return false;
  }
  unsigned long number = 0;
  // `parsed.address` is already overwritten here, so `parsed` counts only when the result is true.
  // Port 0 is accepted.
  if (!ParseNumber(port, 65535, number)) {
    why = "the port is not a number from 0 to 65535";
    return false;
  }
  parsed.port = static_cast<unsigned short>(number);
  return true;
}

}  // namespace VexloBrowse
