// The addresses vexlo-browsed listens on: `ADDR:PORT` with an IPv4 address, or `[ADDR]:PORT`
// with an IPv6 one (`[::1]:5150`). Names are not resolved: what a name means can change
// between starts, and the server's exposure should not.
#ifndef VEXLOCOMMON_BROWSE_LISTEN_ADDRESS_H_
#define VEXLOCOMMON_BROWSE_LISTEN_ADDRESS_H_

#include <string>

#include <asio.hpp>

namespace VexloBrowse {

struct ListenAddress {
  asio::ip::address address;
  unsigned short port = 0;
  // Only this machine can reach it (127.0.0.0/8 or ::1).
  bool Loopback() const { return address.is_loopback(); }
  // As the user writes it: 127.0.0.1:5150, [::1]:5150.
  std::string Text() const;
  std::string TextWithPort(unsigned short bound) const;
};

// `text` as an address; false with `why` (what is wrong with it) for anything else.
bool ParseListenAddress(const std::string& text, ListenAddress& parsed, std::string& why);

}  // namespace VexloBrowse

#endif  // VEXLOCOMMON_BROWSE_LISTEN_ADDRESS_H_
