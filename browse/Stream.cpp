/*
 * Carries a connection's bytes over a bare TCP socket that the stream owns, passing reads and
 * writes straight to asio, and writes endpoints as text for plain and TLS streams alike.
 */
#include "Stream.h"

#include <utility>

namespace VexloBrowse {
namespace {

class PlainStream : public ByteStream {
 public:
  explicit PlainStream(asio::ip::tcp::socket socket) : m_Socket(std::move(socket)) {}
  // There is no handshake to wait for, so `done` runs before Open returns.
  void Open(Opened done) override { done(""); }
  void ReadSome(asio::mutable_buffer into, Done done) override {
    m_Socket.async_read_some(into, std::move(done));
  }
  void WriteSome(asio::const_buffer from, Done done) override {
    m_Socket.async_write_some(from, std::move(done));
  }
  void Close() override {
    std::error_code ignored;
    m_Socket.close(ignored);
  }
  bool IsOpen() const override { return m_Socket.is_open(); }
  std::string Peer() const override {
    // Asking a closed or disconnected socket for its peer fails; the error code keeps that from
    // throwing.
    std::error_code error;
    const auto endpoint = m_Socket.remote_endpoint(error);
    return error ? "an address gone" : EndpointText(endpoint);
  }
  asio::any_io_executor Executor() override { return m_Socket.get_executor(); }

 private:
  asio::ip::tcp::socket m_Socket;
};

}  // namespace

std::string EndpointText(const asio::ip::tcp::endpoint& endpoint) {
  const std::string host = endpoint.address().to_string();
  // Brackets keep an IPv6 address's own colons apart from the port's.
  return (endpoint.address().is_v6() ? "[" + host + "]" : host) + ":" +
         std::to_string(endpoint.port());
}

std::unique_ptr<ByteStream> MakePlainStream(asio::ip::tcp::socket socket) {
  return std::make_unique<PlainStream>(std::move(socket));
}

}  // namespace VexloBrowse
