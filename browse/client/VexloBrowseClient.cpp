/*
 * Runs browse exchanges with vexlo-browsed for the client library and turns what goes wrong into
 * one exception type that names the server. A call to Watch makes a Connection, which turns asio's
 * asynchronous operations into blocking calls with deadlines, and an Exchange, which sends the
 * requests in order over it and records what the server has opened. Frames come up through Read,
 * are checked against the expected root name, decoded, and handed to the callback as ports. The
 * io_context and the interrupt flag live in Client::Impl and are shared by its successive
 * connections. Connect must come before the first request, and Finish closes what Start managed to
 * open.
 */
#include "VexloBrowseClient.h"

#include <atomic>
#include <cctype>
#include <optional>
#include <utility>

#include <VexloWire.h>
#include <asio.hpp>
#if VEXLO_BROWSE_CLIENT_TLS
#include <asio/ssl.hpp>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#endif

#include "Frame.h"
#include "service_model/internal/Utf8.h"

namespace VexloBrowse {

Error::Error(Kind kind, std::string address, const std::string& message, std::string request,
             unsigned int statusCode, std::string statusText)
    : std::runtime_error(message),
      m_Kind(kind),
      m_Address(std::move(address)),
      m_Request(std::move(request)),
      m_StatusCode(statusCode),
      m_StatusText(std::move(statusText)) {}

Error::~Error() = default;
Error::Error(const Error& other) = default;
Error& Error::operator=(const Error& other) = default;

Error::Kind Error::kind() const noexcept { return m_Kind; }
const std::string& Error::address() const noexcept { return m_Address; }
const std::string& Error::request() const noexcept { return m_Request; }
unsigned int Error::statusCode() const noexcept { return m_StatusCode; }
const std::string& Error::statusText() const noexcept { return m_StatusText; }

namespace {

using asio::ip::tcp;
using Clock = std::chrono::steady_clock;

std::string Utf8(const std::wstring& text) {
  std::string out;
  ServiceModel::Internal::AppendUtf8(out, text, ServiceModel::Internal::Utf8Mode::Plain);
  return out;
}

// Brackets a host that contains a colon, so that the port stays distinguishable: "::1" with port
// 5150 becomes "[::1]:5150", "lab-7" becomes "lab-7:5150".
std::string Address(const ClientOptions& options) {
  const bool v6 = options.host.find(':') != std::string::npos;
  return (v6 ? "[" + options.host + "]" : options.host) + ":" + std::to_string(options.port);
}

// Whole seconds are printed as such, the rest in milliseconds: 10000 gives "10 s", 1500 gives
// "1500 ms".
std::string Duration(std::chrono::milliseconds time) {
  if (time.count() % 1000 == 0) return std::to_string(time.count() / 1000) + " s";
  return std::to_string(time.count()) + " ms";
}

// The system's texts begin with a capital ("Connection refused"), and end with a period and a
// line break on Windows; ours run on after a colon.
std::string Reason(const asio::error_code& error) {
  std::string text = error.message();
  while (!text.empty() &&
         (text.back() == '.' || std::isspace(static_cast<unsigned char>(text.back()))))
    text.pop_back();
  // The cast to unsigned char matters: tolower is undefined for a negative char, which a localized
  // message may begin with.
  if (!text.empty()) text[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
  return text;
}

// The several ways in which a peer's departure shows: an orderly end, a reset, a write into a
// closed connection and, under TLS, an end without the closing alert. Failure and TlsFailure word
// them alike.
bool IsClose(const asio::error_code& error) {
  return error == asio::error::eof || error == asio::error::connection_reset ||
         error == asio::error::connection_aborted || error == asio::error::broken_pipe
#if VEXLO_BROWSE_CLIENT_TLS
         || error == asio::ssl::error::stream_truncated
#endif
      ;
}

// One connection to the server: frames read and written with deadlines on the client's own
// io_context, plain or in TLS. At most one read is outstanding at a time, and it may stay
// outstanding while a request is written: a response the server pushes while the client asks
// to stop is taken, not lost.
class Connection {
 public:
  // Keeps references to the io_context, the options and the flag, so the three must outlive the
  // connection; in Client::Impl they are members, while the connection is a local of Watch.
  Connection(asio::io_context& io, const ClientOptions& options, std::atomic<bool>& interrupted)
      : m_Io(io),
        m_Options(options),
        m_Address(Address(options)),
        m_Socket(io),
        m_Interrupted(interrupted) {}

  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  ~Connection() {
    asio::error_code ignored;
    m_Socket.close(ignored);
    // Completes the handlers of whatever was still outstanding, so that none outlives us.
    m_Io.restart();
    // The handlers use m_Read, m_Body and the TLS stream, which still exist here because members
    // are destroyed after the destructor's body. poll runs what is ready and does not wait for
    // more.
    m_Io.poll();
  }

  const std::string& address() const { return m_Address; }

  void Connect() {
    // One deadline covers resolving, connecting and the handshake: with a timeout of 10 s, a
    // resolution that takes 3 s leaves 7 s for the other two.
    const auto deadline = Clock::now() + m_Options.connectTimeout;
    const auto fail = [this](Error::Kind kind, const std::string& reason) {
      return Error(kind, m_Address, "cannot connect to " + m_Address + ": " + reason);
    };
    tcp::resolver resolver(m_Io);
    // The optional tells "not finished" from "finished without error": it is empty until the
    // handler runs, and then holds an error code that may itself mean success. The other
    // operations here use the same pattern.
    std::optional<asio::error_code> resolved;
    tcp::resolver::results_type endpoints;
    resolver.async_resolve(m_Options.host, std::to_string(m_Options.port),
                           [&](const asio::error_code& error, tcp::resolver::results_type found) {
                             resolved = error;
                             endpoints = std::move(found);
                           });
    // The handler writes to locals of this function, which is why RunUntil goes on running the
    // io_context after the cancel instead of returning at once.
    if (!RunUntil(resolved, deadline, [&] { resolver.cancel(); })) {
      throw fail(Error::Kind::Timeout,
                 "no connection within " + Duration(m_Options.connectTimeout));
    }
    if (*resolved) throw fail(Error::Kind::Connect, Reason(*resolved));

    std::optional<asio::error_code> connected;
    // Tries the resolved endpoints in turn until one accepts, so a name with an IPv6 and an IPv4
    // address works when the server listens on one of them. The error reported is that of the last
    // attempt.
    asio::async_connect(
        m_Socket, endpoints,
        [&](const asio::error_code& error, const tcp::endpoint&) { connected = error; });
    if (!RunUntil(connected, deadline, [&] { Abort(); })) {
      throw fail(Error::Kind::Timeout,
                 "no connection within " + Duration(m_Options.connectTimeout));
    }
    if (*connected) throw fail(Error::Kind::Connect, Reason(*connected));
    asio::error_code ignored;
    // Sends small request frames at once instead of holding them back to be merged. A failure here
    // costs latency, not correctness, so it is ignored.
    m_Socket.set_option(tcp::no_delay(true), ignored);
    if (m_Options.tls) Handshake(deadline);
  }

  // Writes the frame of `request` within the reply timeout.
  void Write(const ServiceModel::StubProxy::UserParameters& request, const std::string& name) {
    // The buffer given to async_write refers to this string without copying it, so it has to stay
    // in place until the write's handler has run.
    const std::string frame = EncodeFrame(request);
    std::optional<asio::error_code> written;
    const auto done = [&](const asio::error_code& error, std::size_t) { written = error; };
#if VEXLO_BROWSE_CLIENT_TLS
    if (m_Tls) {
      asio::async_write(*m_Tls, asio::buffer(frame), done);
    } else
#endif
    {
      asio::async_write(m_Socket, asio::buffer(frame), done);
    }
    // A write that times out may have sent part of a frame, after which the server could not find
    // the start of the next one; the connection is therefore closed, not reused.
    if (!RunUntil(written, Clock::now() + m_Options.replyTimeout, [&] { Abort(); })) {
      throw Error(
          Error::Kind::Timeout, m_Address,
          m_Address + " took no request " + name + " within " + Duration(m_Options.replyTimeout),
          name);
    }
    if (*written) throw Failure(*written, name);
  }

  // The body of the next frame, or nothing when the wait was interrupted (Client::Interrupt)
  // and `interruptible`. Without a deadline it waits as long as the server stays connected.
  std::optional<std::string> Read(const std::string& name,
                                  std::optional<Clock::time_point> deadline, bool interruptible) {
    // An interrupted wait leaves its read outstanding. The next call takes that read over, since a
    // second one on the same stream would split a frame between two buffers.
    if (!m_Reading) StartRead();
    m_Io.restart();
    // m_Read is set by the read's handler, possibly before this call: RunUntil may have run it
    // while a request was being written. A frame that is already complete is returned even if an
    // interrupt is pending.
    while (!m_Read) {
      // Tested before each turn of the io_context; the empty handler that Interrupt posts makes
      // run_one return, so that the loop gets back here.
      if (interruptible && m_Interrupted.load()) return std::nullopt;
      if (deadline) {
        if (Clock::now() >= *deadline) {
          Abort();
          throw Error(Error::Kind::Timeout, m_Address,
                      m_Address + " sent no reply to " + name + " within " +
                          Duration(m_Options.replyTimeout),
                      name);
        }
        // Zero means that no handler ran, because the deadline came or the context had stopped. A
        // stopped context returns at once from further runs until it is restarted.
        if (m_Io.run_one_until(*deadline) == 0) m_Io.restart();
      } else if (m_Io.run_one() == 0) {
        m_Io.restart();
      }
    }
    const asio::error_code error = *m_Read;
    // Clears the finished read before any error is thrown, so that the next call starts a new
    // frame.
    m_Read.reset();
    m_Reading = false;
    // StartReadOn sets this code itself when a header announces too long a body; it does not stand
    // for a failure of the network.
    if (error == asio::error::message_size) {
      throw Error(
          Error::Kind::Protocol, m_Address,
          m_Address + " sent a frame longer than " + std::to_string(kMaxFrameBytes) + " bytes",
          name);
    }
    if (error) throw Failure(error, name);
    m_Received = true;
    // Moving the body out is possible because StartReadOn assigns m_Body anew for the next frame.
    return std::move(m_Body);
  }

  // Set once a browse has started: a close then is one "during the browse".
  void BrowseStarted() { m_Browsing = true; }

 private:
  // Runs the io_context until `result` holds a value or `deadline` passes; then `abort`s the
  // operation, waits for its handler and returns false.
  template <typename Result, typename Abort>
  bool RunUntil(std::optional<Result>& result, Clock::time_point deadline, Abort abort) {
    // Whatever is ready runs here, not just the awaited operation: during a write, the handler of
    // an outstanding read may complete and leave its frame in m_Body for the next Read.
    m_Io.restart();
    while (!result && Clock::now() < deadline) {
      if (m_Io.run_one_until(deadline) == 0) m_Io.restart();
    }
    if (result) return true;
    abort();
    m_Io.restart();
    // After the abort the handler still has to run, since it refers to the caller's locals. The
    // limit of 1000 turns keeps other handlers from holding the loop forever.
    for (int turn = 0; !result && turn < 1000 && m_Io.run_one() != 0; ++turn) {
    }
    // False even if the late handler reported success: by then the operation has been aborted, and
    // the caller reports a timeout.
    return false;
  }

  // Closing the socket makes the operations outstanding on it complete with an error. The TLS
  // stream works on this same socket, so this ends TLS traffic too, without a closing alert.
  void Abort() {
    asio::error_code ignored;
    m_Socket.close(ignored);
  }

  // Reads a frame in two chained steps: the header of fixed size, then exactly as many bytes as it
  // announces. m_Read is set once per frame, at the first error or after the whole body, so Read
  // does not see a half-read frame. The buffers are members because the read may outlive the call
  // that began it.
  template <typename Stream>
  void StartReadOn(Stream& stream) {
    asio::async_read(stream, asio::buffer(m_Header),
                     [this, &stream](const asio::error_code& error, std::size_t) {
                       if (error) {
                         m_Read = error;
                         return;
                       }
                       const std::uint32_t length = FrameLength(m_Header);
                       // Checked before the body is allocated, so that a peer's length field
                       // cannot make the client reserve more than kMaxFrameBytes. A length of
                       // exactly kMaxFrameBytes is still accepted.
                       if (length > kMaxFrameBytes) {
                         m_Read = asio::error::message_size;
                         return;
                       }
                       m_Body.assign(length, '\0');
                       asio::async_read(stream, asio::buffer(m_Body),
                                        [this](const asio::error_code& bodyError, std::size_t) {
                                          m_Read = bodyError;
                                        });
                     });
  }

  void StartRead() {
    m_Reading = true;
    m_Read.reset();
#if VEXLO_BROWSE_CLIENT_TLS
    if (m_Tls) {
      StartReadOn(*m_Tls);
      return;
    }
#endif
    StartReadOn(m_Socket);
  }

  // Chooses the error for a failed read or write; the order of the tests matters. Errors of the
  // TLS library come first, then a close before the first whole frame under TLS, and then an
  // ordinary close. A truncated stream is kept out of the first test because it counts as a close.
  Error Failure(const asio::error_code& error, const std::string& name) const {
#if VEXLO_BROWSE_CLIENT_TLS
    if (m_Tls && error.category() == asio::error::get_ssl_category() &&
        error != asio::ssl::error::stream_truncated) {
      return TlsFailure(error);
    }
    // Under TLS 1.3 a server tells its refusal of the client's certificate after the
    // handshake, and the alert is lost when the server's close resets the connection.
    if (m_Tls && !m_Received && IsClose(error)) {
      return Error(Error::Kind::Tls, m_Address,
                   "TLS with " + m_Address +
                       " failed: the server closed the connection after the handshake (did it "
                       "refuse the client's certificate?)",
                   name);
    }
#endif
    // An aborted operation is reported like a close by the server; anything else keeps the
    // system's reason in the text.
    if (IsClose(error) || error == asio::error::operation_aborted) {
      return Error(Error::Kind::Closed, m_Address,
                   m_Address + " closed the connection " +
                       (m_Browsing ? "during the browse" : "before it answered " + name),
                   name);
    }
    return Error(Error::Kind::Closed, m_Address,
                 "the connection to " + m_Address + " failed: " + Reason(error), name);
  }

#if VEXLO_BROWSE_CLIENT_TLS
  Error TlsFailure(const asio::error_code& error) const {
    std::string reason;
    if (error.category() == asio::error::get_ssl_category()) {
      // The error's value is OpenSSL's packed error code. The lookup returns null for a code
      // without a registered text, hence the fallback to asio's message.
      const char* text = ERR_reason_error_string(static_cast<unsigned long>(error.value()));
      reason = text != nullptr ? text : Reason(error);
      // The handshake error says merely that verification failed; the verify result adds why, for
      // instance an expired certificate or an unknown issuer.
      const long verified = SSL_get_verify_result(m_Tls->native_handle());
      if (verified != X509_V_OK) {
        reason += std::string(" (") + X509_verify_cert_error_string(verified) + ")";
      }
    } else {
      reason = IsClose(error) ? "the server closed the connection" : Reason(error);
    }
    return Error(Error::Kind::Tls, m_Address, "TLS with " + m_Address + " failed: " + reason);
  }

  // SSL_set_tlsext_host_name is a macro whose casts the warnings refuse: its call, once.
  static void SetServerNameIndication(SSL* ssl, const std::string& name) {
    SSL_ctrl(ssl, SSL_CTRL_SET_TLSEXT_HOSTNAME, TLSEXT_NAMETYPE_host_name,
             const_cast<char*>(name.c_str()));
  }

  // Sets up the context, then the stream, then shakes hands within what is left of Connect's
  // deadline. The options and files must be in the context before the stream is made, because a
  // stream takes its settings from the context at that moment.
  void Handshake(Clock::time_point deadline) {
    const TlsOptions& tls = *m_Options.tls;
    const std::string name = tls.serverName.empty() ? m_Options.host : tls.serverName;
    const auto local = [this](const std::string& what, const asio::system_error& error) {
      return Error(Error::Kind::Tls, m_Address,
                   "TLS with " + m_Address + " failed: " + what + ": " + Reason(error.code()));
    };
    m_Context = std::make_unique<asio::ssl::context>(asio::ssl::context::tls_client);
    // TLS 1.2 at least (1.3 where the server has it), never renegotiated.
    m_Context->set_options(asio::ssl::context::default_workarounds | asio::ssl::context::no_sslv2 |
                           asio::ssl::context::no_sslv3 | asio::ssl::context::no_tlsv1 |
                           asio::ssl::context::no_tlsv1_1);
    SSL_CTX_set_options(m_Context->native_handle(), SSL_OP_NO_RENEGOTIATION);
    try {
      if (tls.caFile.empty()) {
        m_Context->set_default_verify_paths();
      } else {
        m_Context->load_verify_file(tls.caFile);
      }
    } catch (const asio::system_error& error) {
      throw local("cannot read the CA file " + tls.caFile, error);
    }
    // Either name alone enters this branch, so a certificate without its key, or a key without its
    // certificate, fails here with a message instead of connecting without a client certificate.
    if (!tls.certificateFile.empty() || !tls.keyFile.empty()) {
      try {
        m_Context->use_certificate_chain_file(tls.certificateFile);
      } catch (const asio::system_error& error) {
        throw local("cannot read the certificate " + tls.certificateFile, error);
      }
      try {
        m_Context->use_private_key_file(tls.keyFile, asio::ssl::context::pem);
      } catch (const asio::system_error& error) {
        throw local("cannot read the key " + tls.keyFile, error);
      }
    }
    // Without verify_peer a client's handshake would succeed whatever certificate the server
    // shows. The callback below adds the check that the certificate was issued for this name or
    // address; a valid chain alone does not prove that.
    m_Context->set_verify_mode(asio::ssl::verify_peer);
    m_Context->set_verify_callback(asio::ssl::host_name_verification(name));
    // The stream holds a reference to m_Socket instead of owning a socket, so Abort and the
    // destructor can close the connection in the same way with and without TLS.
    m_Tls = std::make_unique<asio::ssl::stream<tcp::socket&>>(m_Socket, *m_Context);
    asio::error_code notAddress;
    asio::ip::make_address(name, notAddress);
    // Server name indication carries host names, not literal addresses: "lab-7" is sent, "::1" is
    // not. A failed parse as an address is the sign of a name.
    if (notAddress) SetServerNameIndication(m_Tls->native_handle(), name);

    std::optional<asio::error_code> shaken;
    m_Tls->async_handshake(asio::ssl::stream_base::client,
                           [&](const asio::error_code& error) { shaken = error; });
    if (!RunUntil(shaken, deadline, [&] { Abort(); })) {
      throw Error(Error::Kind::Timeout, m_Address,
                  "TLS with " + m_Address + " failed: no handshake within " +
                      Duration(m_Options.connectTimeout));
    }
    if (*shaken) throw TlsFailure(*shaken);
  }
#else
  // Reached when the options ask for TLS. It throws instead of going on in plain text, before any
  // request has been sent.
  void Handshake(Clock::time_point) {
    throw Error(Error::Kind::Tls, m_Address,
                "TLS with " + m_Address + " failed: this build of the client has no TLS");
  }
#endif

  asio::io_context& m_Io;
  const ClientOptions& m_Options;
  std::string m_Address;
  tcp::socket m_Socket;
#if VEXLO_BROWSE_CLIENT_TLS
  // Declared after m_Socket and before m_Tls: members are destroyed in reverse order, so the
  // stream goes before the context and the socket it was built on.
  std::unique_ptr<asio::ssl::context> m_Context;
  std::unique_ptr<asio::ssl::stream<tcp::socket&>> m_Tls;
#endif
  std::atomic<bool>& m_Interrupted;
  // m_Header and m_Body belong to the outstanding read while there is one, and must not be touched
  // before m_Read is set.
  FrameHeader m_Header{};
  std::string m_Body;
  // True from the start of a read until Read has taken its result, also across an interrupted
  // wait. This is what keeps the reads to one at a time.
  bool m_Reading = false;
  std::optional<asio::error_code> m_Read;
  bool m_Browsing = false;
  bool m_Received = false;  // a whole frame has come
};

// The three overloads let Exchange::Ask fetch the status text by the type of the reply, since the
// field has a different name in each message.
std::string StatusText(const BrowseService::ServerStatusOut& reply) {
  return Utf8(reply.m_ServerStatus);
}
std::string StatusText(const BrowseService::SessionStatusOut& reply) {
  return Utf8(reply.m_SessionStatus);
}
std::string StatusText(const BrowseService::BrowseStatusOut& reply) {
  return Utf8(reply.m_BrowseStatus);
}

std::string Name(const std::wstring& typeName) { return Utf8(typeName); }

// What one exchange has open on the server, closed in the reverse order.
struct Opened {
  unsigned int service = 0;
  unsigned int session = 0;
  unsigned int browse = 0;
  // The flags, not the identifiers, say what is open, so no identifier the server issues can be
  // mistaken for "nothing open".
  bool hasService = false;
  bool hasSession = false;
  bool hasBrowse = false;
};

// The sequence of requests on one connection. Start fills m_Opened step by step, Ask consults it
// to recognize pushed responses, and Finish empties it.
class Exchange {
 public:
  Exchange(Connection& connection, const ClientOptions& options)
      : m_Connection(connection), m_Options(options) {}

  // Sends `request` (named `name`) and returns its `Reply`, whose status must be 0. Responses
  // of the open browse that come first are passed over: the server may push one while the
  // client asks.
  template <typename Reply>
  Reply Ask(const ServiceModel::StubProxy::UserParameters& request, const std::string& name) {
    m_Connection.Write(request, name);
    // Taken once, before the loop, so that pushed responses which are passed over do not extend
    // the wait for the reply.
    const auto deadline = Clock::now() + m_Options.replyTimeout;
    for (;;) {
      // The optional holds a body here, since Read returns nothing solely for an interruptible
      // wait.
      const std::string body = *m_Connection.Read(name, deadline, false);
      const std::wstring root = ServiceModel::DataTypes::PeekRootName(body);
      // Before the browse is open such a response is not skipped: it goes to Decode, which rejects
      // it as a protocol error unless it is the type asked for.
      if (root == BrowseService::BrowseResponseOut::m_TypeName && m_Opened.hasBrowse) continue;
      Reply reply = Decode<Reply>(body, name);
      // The reply has been read whole by now, so the connection can still carry requests; Watch
      // relies on this when it closes what is open after a Status error.
      if (reply.m_StatusCode != 0) {
        const std::string text = StatusText(reply);
        throw Error(Error::Kind::Status, m_Connection.address(),
                    "the server answered " + name + " with status " +
                        std::to_string(reply.m_StatusCode) + ": " + text,
                    name, reply.m_StatusCode, text);
      }
      return reply;
    }
  }

  // The next response of the open browse, or nothing when interrupted.
  std::optional<std::vector<BrowseService::PortInfo>> NextResponse(bool first) {
    const std::string name = "StartBrowseIn";
    std::optional<Clock::time_point> deadline;
    // The first response has a deadline and cannot be interrupted; later ones have no deadline and
    // can. An Interrupt that comes early therefore takes effect after the first response has been
    // delivered.
    if (first) deadline = Clock::now() + m_Options.replyTimeout;
    const std::optional<std::string> body = m_Connection.Read(name, deadline, !first);
    if (!body) return std::nullopt;
    const auto response = Decode<BrowseService::BrowseResponseOut>(*body, name);
    std::vector<BrowseService::PortInfo> ports;
    ports.reserve(response.m_PortCollection.size());
    for (const BrowseService::PortInfo* port : response.m_PortCollection) {
      // Null entries are dropped, so the result may be shorter than the collection. The ports are
      // copied because the response ends with this call.
      if (port != nullptr) ports.push_back(*port);
    }
    return ports;
  }

  // Each flag is set as soon as its reply has arrived, so that a failure further on leaves an
  // exact record. If SessionOpenIn is refused, hasService alone is set, and Finish sends a single
  // CloseIn, for the service.
  void Start() {
    BrowseService::ServiceCreateIn create;
    create.m_ServiceSpecification.SetXml(L"<service name=\"browse\"/>");
    const auto server = Ask<BrowseService::ServerStatusOut>(create, "ServiceCreateIn");
    m_Opened.service = server.m_ServiceId;
    m_Opened.hasService = true;

    BrowseService::SessionOpenIn open;
    open.m_ServiceId = m_Opened.service;
    open.m_SessionConfiguration.SetXml(L"<session/>");
    const auto session = Ask<BrowseService::SessionStatusOut>(open, "SessionOpenIn");
    m_Opened.session = session.m_SessionId;
    m_Opened.hasSession = true;

    BrowseService::StartBrowseIn start;
    start.m_ServiceId = m_Opened.service;
    start.m_SessionId = m_Opened.session;
    start.m_BrowseParameters.SetXml(L"<browse filter=\"serial\"/>");
    const auto started = Ask<BrowseService::BrowseStatusOut>(start, "StartBrowseIn");
    m_Opened.browse = started.m_BrowseId;
    m_Opened.hasBrowse = true;
    m_Connection.BrowseStarted();
  }

  // Stops the browse and closes the session and the service, as far as they are open.
  void Finish() {
    if (m_Opened.hasBrowse) {
      BrowseService::StopBrowseIn stop;
      stop.m_ServiceId = m_Opened.service;
      stop.m_SessionId = m_Opened.session;
      stop.m_BrowseId = m_Opened.browse;
      Ask<BrowseService::BrowseStatusOut>(stop, "StopBrowseIn");
      // Cleared after the reply, not before the request: Ask needs the flag to pass over responses
      // that the server pushed before it took the stop.
      m_Opened.hasBrowse = false;
    }
    BrowseService::CloseIn close;
    close.m_ServiceId = m_Opened.service;
    if (m_Opened.hasSession) {
      close.m_SessionId = m_Opened.session;
      Ask<BrowseService::SessionStatusOut>(close, "CloseIn");
      m_Opened.hasSession = false;
    }
    if (m_Opened.hasService) {
      // The same message is sent a second time; with the session's identifier left in it, it would
      // name the session that was just closed.
      close.m_SessionId = 0;  // session and browse 0: the service itself
      Ask<BrowseService::SessionStatusOut>(close, "CloseIn");
      m_Opened.hasService = false;
    }
  }

 private:
  // Compares the root name before decoding, so that a wrong message is reported by its name and
  // not as a decoding error. Exceptions from the decoder become Protocol errors, which lets
  // callers handle one exception type.
  template <typename Reply>
  Reply Decode(const std::string& body, const std::string& name) const {
    const std::wstring root = ServiceModel::DataTypes::PeekRootName(body);
    if (root != Reply::m_TypeName) {
      throw Error(Error::Kind::Protocol, m_Connection.address(),
                  m_Connection.address() + " answered " + name + " with " +
                      (root.empty() ? std::string("no message") : Name(root)) + ", not " +
                      Name(Reply::m_TypeName),
                  name);
    }
    Reply reply;
    try {
      DecodeBinary(body, reply, FrameLimits());
    } catch (const std::exception& error) {
      throw Error(Error::Kind::Protocol, m_Connection.address(),
                  m_Connection.address() + " sent a " + Name(root) +
                      " that does not decode: " + error.what(),
                  name);
    }
    return reply;
  }

  Connection& m_Connection;
  const ClientOptions& m_Options;
  Opened m_Opened;
};

}  // namespace

// What outlasts a single call: the options, the io_context and the interrupt flag. The context is
// reused from one Watch to the next, which is why Connection restarts it before running it.
class Client::Impl {
 public:
  explicit Impl(ClientOptions options) : m_Options(std::move(options)) {}

  void Watch(const WatchCallback& callback) {
    // A local, so that leaving Watch in whatever way closes the socket. It is declared before the
    // exchange, which refers to it.
    Connection connection(m_Io, m_Options, m_Interrupted);
    connection.Connect();
    Exchange exchange(connection, m_Options);
    try {
      exchange.Start();
      bool first = true;
      for (;;) {
        auto ports = exchange.NextResponse(first);
        first = false;
        if (!ports) {
          // The interrupt is used up here; left set, it would also stop the next Watch after its
          // first response.
          m_Interrupted.store(false);
          break;
        }
        if (!callback(*ports)) break;
      }
    } catch (const Error& error) {
      // A refusal leaves the connection sound: close what is open. Any other failure has
      // left it unusable, and the server closes what the connection held.
      if (error.kind() == Error::Kind::Status) FinishQuietly(exchange);
      throw;
    } catch (...) {
      // Mainly for exceptions from the callback, which runs between two reads while the connection
      // is usable, so the browse, session and service can still be closed.
      FinishQuietly(exchange);
      throw;
    }
    // Outside the try block, so that a failure while closing reaches the caller and does not start
    // a second Finish.
    exchange.Finish();
  }

  void Interrupt() {
    // The flag is set before the wake-up is posted; in the other order Read could wake, find it
    // unset and go back to waiting.
    m_Interrupted.store(true);
    asio::post(m_Io, [] {});  // wakes a Watch that waits for the next response
  }

 private:
  // Used while another exception is on its way to the caller; an error thrown here would replace
  // it.
  static void FinishQuietly(Exchange& exchange) noexcept {
    try {
      exchange.Finish();
    } catch (...) {  // the first failure is the one to report
    }
  }

  ClientOptions m_Options;
  asio::io_context m_Io;
  // Atomic because Interrupt may set it on one thread while Read tests it on another.
  std::atomic<bool> m_Interrupted{false};
};

Client::Client(ClientOptions options) : m_Impl(std::make_unique<Impl>(std::move(options))) {}
// Defaulted here and not in the header, because destroying or replacing the unique_ptr needs the
// complete Impl.
Client::~Client() = default;
Client::Client(Client&& other) noexcept = default;
Client& Client::operator=(Client&& other) noexcept = default;

// A Watch whose callback stops at the first response. The ports are returned after the browse,
// session and service have been closed, so an error while closing is thrown in place of the
// result.
std::vector<BrowseService::PortInfo> Client::Browse() {
  std::vector<BrowseService::PortInfo> result;
  m_Impl->Watch([&result](const std::vector<BrowseService::PortInfo>& ports) {
    result = ports;
    return false;
  });
  return result;
}

void Client::Watch(const WatchCallback& callback) { m_Impl->Watch(callback); }

void Client::Interrupt() { m_Impl->Interrupt(); }

}  // namespace VexloBrowse
