// What a connection of vexlo-browsed reads and writes: a TCP socket, plain or under TLS. The
// connection asks the stream to open (the TLS handshake, nothing for plaintext), then reads
// and writes through it; one read and one write may be under way at once.
#ifndef VEXLOCOMMON_BROWSE_STREAM_H_
#define VEXLOCOMMON_BROWSE_STREAM_H_

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <system_error>

#include <asio.hpp>

namespace VexloBrowse {

class ByteStream {
 public:
  using Done = std::function<void(std::error_code, std::size_t)>;
  // Empty when the stream is open, else which check refused the peer and why.
  using Opened = std::function<void(const std::string& refusal)>;

  virtual ~ByteStream() = default;
  virtual void Open(Opened done) = 0;
  virtual void ReadSome(asio::mutable_buffer into, Done done) = 0;
  virtual void WriteSome(asio::const_buffer from, Done done) = 0;
  // Ends every operation under way; they report an error.
  virtual void Close() = 0;
  virtual bool IsOpen() const = 0;
  // The peer's address, 127.0.0.1:40312 or [::1]:40312.
  virtual std::string Peer() const = 0;
  // Once open: who the peer proved to be (", client CN=..."), or nothing in plaintext.
  virtual std::string Identity() const { return ""; }
  virtual asio::any_io_executor Executor() = 0;
};

std::unique_ptr<ByteStream> MakePlainStream(asio::ip::tcp::socket socket);

// The text of `endpoint` as ListenAddress writes addresses.
std::string EndpointText(const asio::ip::tcp::endpoint& endpoint);

}  // namespace VexloBrowse

#endif  // VEXLOCOMMON_BROWSE_STREAM_H_
