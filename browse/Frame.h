// The frames of the browse service: a 4-byte big-endian length, then the binary wire form of
// one message, written and read by the direct road (VexloWire.h) without a tree. Shared by
// browse_client and vexlo-browsed.
#ifndef VEXLOCOMMON_BROWSE_FRAME_H_
#define VEXLOCOMMON_BROWSE_FRAME_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include <asio.hpp>

#include "service_model/ServiceType.h"
#include "service_model/UserParameters.h"
#include "service_model/Wire.h"

namespace VexloBrowse {

// A longer frame is refused before any of its body is read.
constexpr std::size_t kMaxFrameBytes = 16 * 1024 * 1024;
constexpr std::size_t kFrameHeaderBytes = 4;
using FrameHeader = std::array<unsigned char, kFrameHeaderBytes>;

// The limits a received message is decoded with: the frame's own, the default depth and nodes.
ServiceModel::DataTypes::WireLimits FrameLimits();

// The frame of `message`, one of the browse service's classes (its tree named by its class).
// Throws what EncodeBinary throws, std::invalid_argument for a message of another class.
std::string EncodeFrame(const ServiceModel::StubProxy::UserParameters& message);

// The body length a header announces.
std::uint32_t FrameLength(const FrameHeader& header);

// Blocking helpers for the client. ReadBody throws std::runtime_error for a frame past
// kMaxFrameBytes, asio::system_error when the connection fails.
void WriteMessage(asio::ip::tcp::socket& socket,
                  const ServiceModel::StubProxy::UserParameters& message);
std::string ReadBody(asio::ip::tcp::socket& socket);

}  // namespace VexloBrowse

#endif  // VEXLOCOMMON_BROWSE_FRAME_H_
