/*
 * Puts a message's binary tree behind its body length in four bytes, and turns such a frame back
 * into a tree, with one size limit applied in both directions.
 */
#include "Frame.h"

#include <stdexcept>

namespace BrowseExample {

using ServiceModel::DataTypes::ServiceType;

ServiceModel::DataTypes::WireLimits FrameLimits() {
  ServiceModel::DataTypes::WireLimits limits;
  limits.maxBytes = kMaxFrameBytes;
  return limits;
}

std::string EncodeFrame(ServiceModel::StubProxy::UserParameters& message) {
  std::unique_ptr<ServiceType> tree(message.StoreTo(nullptr));
  const std::string body = ServiceModel::DataTypes::EncodeBinary(*tree);
  if (body.size() > kMaxFrameBytes) throw std::length_error("message too long for one frame");
  std::string frame;
  frame.reserve(kFrameHeaderBytes + body.size());
  // Most significant byte first, as FrameLength reads it: a body of 300 bytes starts 00 00 01 2C.
  for (int shift = 24; shift >= 0; shift -= 8) {
    frame.push_back(static_cast<char>((body.size() >> shift) & 0xFF));
  }
  frame += body;
  return frame;
}

std::unique_ptr<ServiceType> DecodeFrame(const std::string& body) {
  return ServiceModel::DataTypes::DecodeBinary(body, FrameLimits());
}

// Each byte is widened before its shift: promoted to int, 0x80 << 24 would not fit.
std::uint32_t FrameLength(const FrameHeader& header) {
  return std::uint32_t{header[0]} << 24 | std::uint32_t{header[1]} << 16 |
         std::uint32_t{header[2]} << 8 | std::uint32_t{header[3]};
}

void WriteMessage(asio::ip::tcp::socket& socket, ServiceModel::StubProxy::UserParameters& message) {
  // The temporary frame lives until this blocking write has sent all of it or thrown.
  asio::write(socket, asio::buffer(EncodeFrame(message)));
}

std::unique_ptr<ServiceType> ReadTree(asio::ip::tcp::socket& socket) {
  FrameHeader header;
  asio::read(socket, asio::buffer(header));
  const std::uint32_t length = FrameLength(header);
  // Refused before the allocation below, which would otherwise follow whatever length the peer
  // announced.
  if (length > kMaxFrameBytes) {
    throw std::runtime_error("frame of " + std::to_string(length) + " bytes refused");
  }
  std::string body(length, '\0');
  asio::read(socket, asio::buffer(body));
  return DecodeFrame(body);
}

}  // namespace BrowseExample
