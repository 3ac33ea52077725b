// TLS for vexlo-browsed (Linux): the server's certificate and key, and the CA whose
// certificates clients must present (mutual TLS). TLS 1.2 at least, 1.3 when the client has it,
// no renegotiation, the library's default ciphers. Reload re-reads the three files for the
// connections accepted from then on; open ones keep what they were accepted with.
#ifndef VEXLOCOMMON_BROWSE_TLS_H_
#define VEXLOCOMMON_BROWSE_TLS_H_

#include <memory>
#include <string>

#include <asio.hpp>

#include "Stream.h"

namespace VexloBrowse {

struct TlsFiles {
  std::string certificate;  // PEM, the server's certificate (and its chain)
  std::string key;          // PEM, readable by its owner only
  std::string clientCa;     // PEM, the CA (or CAs) whose clients are served
};

class TlsServer {
 public:
  // Reads the files; std::runtime_error names the file and why it was refused.
  explicit TlsServer(TlsFiles files);
  ~TlsServer();
  TlsServer(const TlsServer&) = delete;
  TlsServer& operator=(const TlsServer&) = delete;

  // Reads the files again: empty when the new ones are in use, else why they were not (the old
  // ones stay).
  std::string Reload();
  // `socket` under TLS with the files of the moment; its Open is the handshake.
  std::unique_ptr<ByteStream> Wrap(asio::ip::tcp::socket socket) const;

  struct Context;  // the files as OpenSSL holds them

 private:
  const TlsFiles m_Files;
  std::shared_ptr<Context> m_Context;  // each stream holds the one it was made with
};

}  // namespace VexloBrowse

#endif  // VEXLOCOMMON_BROWSE_TLS_H_
