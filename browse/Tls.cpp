/*
 * Serves TLS to clients that must present a certificate signed by a configured CA. Load builds a
 * complete context from the key, certificate and CA files, or throws; the server keeps the latest
 * one and Wrap hands it to each new stream. A stream must finish the handshake in Open before it
 * reads or writes. During that handshake the verify callback notes why a certificate failed, and
 * Refusal turns the note or the error into the one text the connection is told.
 */
#include "Tls.h"

#include <cerrno>
#include <cstdio>
#include <functional>
#include <stdexcept>
#include <system_error>
#include <utility>

#include <asio/ssl.hpp>
#include <sys/stat.h>

namespace VexloBrowse {
namespace {

// OpenSSL's setters of the SSL_CTX_ctrl family are macros, some of which cast in C's way
// (-Wold-style-cast): those the server needs are spelled here only, each behind a function.
bool RequireTls12(SSL_CTX* context) {
  return SSL_CTX_set_min_proto_version(context, TLS1_2_VERSION) == 1;
}
// The names go to the client in the certificate request, so that it can choose a certificate one
// of these CAs signed. They do not take part in the check itself, for which Load reads the same
// file into the verify store.
bool SetClientCaNames(SSL_CTX* context, const std::string& file) {
  STACK_OF(X509_NAME)* names = SSL_load_client_CA_file(file.c_str());
  if (names == nullptr) return false;
  SSL_CTX_set_client_CA_list(context, names);  // takes them over
  return true;
}

// The text is cut to fit the buffer when a subject is longer than 511 characters. A null
// certificate is accepted because a failed check may have no current one.
std::string SubjectOf(X509* certificate) {
  if (certificate == nullptr) return "no certificate";
  char text[512];
  X509_NAME_oneline(X509_get_subject_name(certificate), text, sizeof text);
  return text;
}

// A key that others can read is a key others may hold: refused before it is used.
void CheckKeyFile(const std::string& file) {
  struct stat status {};
  if (::stat(file.c_str(), &status) != 0) {
    throw std::runtime_error("--tls-key " + file + ": " +
                             std::error_code(errno, std::generic_category()).message());
  }
  // Either read bit is enough to refuse: mode 0640 has the group's and stops here, 0600 has
  // neither and passes.
  if ((status.st_mode & (S_IRGRP | S_IROTH)) != 0) {
    char mode[8];
    std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(status.st_mode & 07777));
    throw std::runtime_error("--tls-key " + file + ": readable by others than its owner (mode " +
                             mode +
                             "); make it so that only the server's user can read it "
                             "(chmod 600)");
  }
}

// Asio's own error tells the reason but not which file it concerns; this adds the option and the
// path. Only system_error is translated, other exceptions pass through unchanged.
void Step(const char* option, const std::string& file, const std::function<void()>& step) {
  try {
    step();
  } catch (const std::system_error& error) {
    throw std::runtime_error(std::string(option) + " " + file +
                             ": refused: " + error.code().message());
  }
}

}  // namespace

// Shared between the server and the streams made from it, so a context that a reload has replaced
// lives on until its last stream is gone.
struct TlsServer::Context {
  asio::ssl::context ssl{asio::ssl::context::tls_server};
};

namespace {

// Works on a fresh context and throws at the first step that fails, so a caller never receives one
// that is half set up. The key file's mode is checked before anything is loaded.
std::shared_ptr<TlsServer::Context> Load(const TlsFiles& files) {
  CheckKeyFile(files.key);
  auto context = std::make_shared<TlsServer::Context>();
  asio::ssl::context& ssl = context->ssl;
  ssl.set_options(asio::ssl::context::default_workarounds | asio::ssl::context::no_sslv2 |
                  asio::ssl::context::no_sslv3 | asio::ssl::context::no_tlsv1 |
                  asio::ssl::context::no_tlsv1_1 | asio::ssl::context::single_dh_use);
  SSL_CTX* native = ssl.native_handle();
  if (!RequireTls12(native)) throw std::runtime_error("TLS 1.2 cannot be made the minimum");
  SSL_CTX_set_options(native, SSL_OP_NO_RENEGOTIATION);
  Step("--tls-cert", files.certificate, [&] { ssl.use_certificate_chain_file(files.certificate); });
  Step("--tls-key", files.key,
       [&] { ssl.use_private_key_file(files.key, asio::ssl::context::pem); });
  Step("--client-ca", files.clientCa, [&] { ssl.load_verify_file(files.clientCa); });
  if (!SetClientCaNames(native, files.clientCa)) {
    throw std::runtime_error("--client-ca " + files.clientCa + ": refused: no CA certificate");
  }
  // Both flags are needed: verify_peer alone asks for a certificate but lets a client without one
  // complete the handshake.
  ssl.set_verify_mode(asio::ssl::verify_peer | asio::ssl::verify_fail_if_no_peer_cert);
  // Sessions resumed with a client certificate need an identifier of the server's own.
  static const unsigned char kSessionContext[] = "vexlo-browsed";
  // The length leaves out the closing NUL, which makes 13 bytes; OpenSSL takes at most 32.
  SSL_CTX_set_session_id_context(native, kSessionContext, sizeof kSessionContext - 1);
  return context;
}

class TlsStream : public ByteStream {
 public:
  TlsStream(asio::ip::tcp::socket socket, std::shared_ptr<TlsServer::Context> context)
      : m_Context(std::move(context)), m_Stream(std::move(socket), m_Context->ssl) {
    // The first failure the chain's check meets is the one the log names.
    m_Stream.set_verify_callback([this](bool good, asio::ssl::verify_context& verify) {
      // The callback may run several times for one chain; the empty test keeps the first failure.
      // `good` is returned as it came, so this records OpenSSL's verdict without changing it.
      if (!good && m_Refused.empty()) {
        X509_STORE_CTX* store = verify.native_handle();
        m_Refused = std::string("client certificate refused: ") +
                    X509_verify_cert_error_string(X509_STORE_CTX_get_error(store)) + " (" +
                    SubjectOf(X509_STORE_CTX_get_current_cert(store)) + ")";
      }
      return good;
    });
  }

  void Open(Opened done) override {
    // `this` outlives the handler: the connection that `done` holds owns this stream.
    m_Stream.async_handshake(
        asio::ssl::stream_base::server, [this, done = std::move(done)](std::error_code error) {
          if (!error) {
            // get0 lends the certificate without adding a reference, so there is nothing to free.
            // Its subject is copied into m_Subject, which stays empty until the handshake
            // succeeds.
            m_Subject = SubjectOf(SSL_get0_peer_certificate(m_Stream.native_handle()));
            return done("");
          }
          done(Refusal(error));
        });
  }
  void ReadSome(asio::mutable_buffer into, Done done) override {
    // A client that closes its socket without TLS's closing message has left all the same:
    // frames carry their own lengths, so nothing of a request can be cut unnoticed.
    m_Stream.async_read_some(
        into, [done = std::move(done)](std::error_code error, std::size_t bytes) {
          done(error == asio::ssl::error::stream_truncated ? asio::error::eof : error, bytes);
        });
  }
  void WriteSome(asio::const_buffer from, Done done) override {
    m_Stream.async_write_some(from, std::move(done));
  }
  // Closes the TCP socket directly, without TLS's closing message, so it has no peer to wait for;
  // operations under way end with an error.
  void Close() override {
    std::error_code ignored;
    m_Stream.lowest_layer().close(ignored);
  }
  bool IsOpen() const override { return m_Stream.lowest_layer().is_open(); }
  std::string Peer() const override {
    std::error_code error;
    const auto endpoint = m_Stream.lowest_layer().remote_endpoint(error);
    return error ? "an address gone" : EndpointText(endpoint);
  }
  std::string Identity() const override { return ", client " + m_Subject; }
  asio::any_io_executor Executor() override { return m_Stream.get_executor(); }

 private:
  // The callback's note comes first because the handshake's error says only that verification
  // failed, not which certificate or why. After it come a client that left, then the OpenSSL
  // reasons worth plainer words, and last the library's own message.
  std::string Refusal(const std::error_code& error) const {
    if (!m_Refused.empty()) return m_Refused;
    if (error == asio::error::eof || error == asio::ssl::error::stream_truncated) {
      return "TLS handshake: the client left";
    }
    if (error.category() == asio::error::get_ssl_category()) {
      // An OpenSSL error code packs the library and the reason into one number, so the reason is
      // taken out before it is compared.
      const auto reason = ERR_GET_REASON(static_cast<unsigned long>(error.value()));
      if (reason == SSL_R_PEER_DID_NOT_RETURN_A_CERTIFICATE) {
        return "no client certificate: the client presented none";
      }
      if (reason == SSL_R_WRONG_VERSION_NUMBER || reason == SSL_R_HTTP_REQUEST ||
          reason == SSL_R_UNSUPPORTED_PROTOCOL) {
        return "not TLS: the client does not speak TLS 1.2 or later (" + error.message() + ")";
      }
    }
    return "TLS handshake failed: " + error.message();
  }

  std::shared_ptr<TlsServer::Context> m_Context;  // before m_Stream, which uses it
  asio::ssl::stream<asio::ip::tcp::socket> m_Stream;
  std::string m_Refused;
  std::string m_Subject;
};

}  // namespace

// Load reads the member m_Files, `files` having been moved from, so m_Files has to be initialised
// before m_Context.
TlsServer::TlsServer(TlsFiles files) : m_Files(std::move(files)), m_Context(Load(m_Files)) {}

TlsServer::~TlsServer() = default;

// The assignment happens only once Load has returned, so a failed reload keeps the former context
// in use and returns the reason. Streams already made keep the context they started with; only
// later calls of Wrap use the new one.
std::string TlsServer::Reload() {
  try {
    m_Context = Load(m_Files);
    return "";
  } catch (const std::exception& error) {
    return error.what();
  }
}

std::unique_ptr<ByteStream> TlsServer::Wrap(asio::ip::tcp::socket socket) const {
  return std::make_unique<TlsStream>(std::move(socket), m_Context);
}

}  // namespace VexloBrowse
