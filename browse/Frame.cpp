/*
 * Turns messages into length-prefixed frames and reads frame bodies back from a socket. Body finds
 * the message's class and encodes it, EncodeFrame puts the length in front, and WriteMessage sends
 * the result. ReadBody takes the header first, since only its length tells how many bytes follow.
 */
#include "Frame.h"

#include <stdexcept>

#include <VexloWire.h>

namespace VexloBrowse {

namespace {

// The direct bytes of `message` if it is a `Message`.
template <typename Message>
bool EncodeAs(const ServiceModel::StubProxy::UserParameters& message, std::string& body) {
  // Casting the pointer makes a mismatch null instead of an exception, so Body can try the next
  // class.
  const auto* typed = dynamic_cast<const Message*>(&message);
  if (typed == nullptr) return false;
  body = EncodeBinary(*typed);
  return true;
}

std::string Body(const ServiceModel::StubProxy::UserParameters& message) {
  using namespace BrowseService;
  std::string body;
  if (EncodeAs<ServerStatusOut>(message, body) || EncodeAs<SessionStatusOut>(message, body) ||
      EncodeAs<BrowseStatusOut>(message, body) || EncodeAs<BrowseResponseOut>(message, body) ||
      EncodeAs<ServiceCreateIn>(message, body) || EncodeAs<SessionOpenIn>(message, body) ||
      EncodeAs<StartBrowseIn>(message, body) || EncodeAs<StopBrowseIn>(message, body) ||
      EncodeAs<CloseIn>(message, body) || EncodeAs<PortInfo>(message, body)) {
    return body;
  }
  throw std::invalid_argument("a message of no class of the browse service");
}

}  // namespace

ServiceModel::DataTypes::WireLimits FrameLimits() {
  ServiceModel::DataTypes::WireLimits limits;
  limits.maxBytes = kMaxFrameBytes;
  return limits;
}

std::string EncodeFrame(const ServiceModel::StubProxy::UserParameters& message) {
  const std::string body = Body(message);
  if (body.size() > kMaxFrameBytes) throw std::length_error("message too long for one frame");
  std::string frame;
  frame.reserve(kFrameHeaderBytes + body.size());
  // Highest byte first: a body of 300 bytes gets the header 00 00 01 2C.
  for (int shift = 24; shift >= 0; shift -= 8) {
    frame.push_back(static_cast<char>((body.size() >> shift) & 0xFF));
  }
  frame += body;
  return frame;
}

std::uint32_t FrameLength(const FrameHeader& header) {
  // Widened before the shift: a plain unsigned char would become a signed int, where a first byte
  // of 0x80 or more reaches the sign bit.
  return std::uint32_t{header[0]} << 24 | std::uint32_t{header[1]} << 16 |
         std::uint32_t{header[2]} << 8 | std::uint32_t{header[3]};
}

void WriteMessage(asio::ip::tcp::socket& socket,
                  const ServiceModel::StubProxy::UserParameters& message) {
  asio::write(socket, asio::buffer(EncodeFrame(message)));
}

std::string ReadBody(asio::ip::tcp::socket& socket) {
  FrameHeader header;
  asio::read(socket, asio::buffer(header));
  const std::uint32_t length = FrameLength(header);
  // Checked before the allocation, so a header alone cannot claim up to 4 GiB. The refused body
  // stays unread in the socket, so the next read would not start at a header.
  if (length > kMaxFrameBytes) {
    throw std::runtime_error("frame of " + std::to_string(length) + " bytes refused");
  }
  std::string body(length, '\0');
  asio::read(socket, asio::buffer(body));
  return body;
}

}  // namespace VexloBrowse
