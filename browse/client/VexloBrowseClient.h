/// \file
/// VexloBrowseClient: browse the serial ports of a machine that runs vexlo-browsed, in one call.
///
/// ```
/// VexloBrowse::ClientOptions options;
/// options.host = "lab-7";
/// VexloBrowse::Client client(options);
/// std::vector<BrowseService::PortInfo> ports = client.Browse();
/// ```
///
/// The client speaks the direct road (VexloWire.h) in frames over TCP, optionally in TLS: it
/// creates a service, opens a session, starts a browse, takes the responses, then stops the
/// browse and closes the session and the service, each with the identifiers the server issued.
/// It starts no thread and prints nothing; every failure is one VexloBrowse::Error.
///
/// \def VEXLOBROWSECLIENT_API
/// What each class of VexloBrowseClient carries: the export attribute of its shared library or
/// DLL, the import attribute for its users on Windows.
#ifndef VEXLOCOMMON_BROWSE_CLIENT_VEXLO_BROWSE_CLIENT_H_
#define VEXLOCOMMON_BROWSE_CLIENT_VEXLO_BROWSE_CLIENT_H_

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "messages/PortInfo.h"

#if defined(_WIN32)
#if defined(VEXLOBROWSECLIENT_BUILDING)
#define VEXLOBROWSECLIENT_API __declspec(dllexport)
#else
#define VEXLOBROWSECLIENT_API __declspec(dllimport)
#endif
#else
#define VEXLOBROWSECLIENT_API __attribute__((visibility("default")))
#endif

/// The browse service's client side.
namespace VexloBrowse {

/// How the client proves the server's identity and its own. Files are PEM.
struct TlsOptions {
  /// The CA that the server's certificate must chain to; empty for the system's CAs.
  std::string caFile;
  /// The client's certificate, for a server that asks for one (with keyFile).
  std::string certificateFile;
  /// The private key of certificateFile.
  std::string keyFile;
  /// The name the server's certificate must carry; empty for ClientOptions::host.
  std::string serverName;
};

/// Where the server is and how long the client waits for it.
struct ClientOptions {
  /// A name or an address; an IPv6 address without brackets.
  std::string host = "localhost";
  /// The server's TCP port.
  unsigned short port = 5150;
  /// TLS, when set (not available in the Windows build: Error::Kind::Tls).
  std::optional<TlsOptions> tls;
  /// Name resolution, connection and TLS handshake together.
  std::chrono::milliseconds connectTimeout{10000};
  /// Each reply to a request, and the first response of a browse.
  std::chrono::milliseconds replyTimeout{10000};
};

/// What failed, where: the one exception type of the client.
class VEXLOBROWSECLIENT_API Error : public std::runtime_error {
 public:
  /// The part of the exchange that failed.
  enum class Kind {
    Connect,   ///< no connection to the address (refused, unreachable, unresolved)
    Tls,       ///< the TLS handshake failed, or TLS is not available
    Status,    ///< a reply reported a status other than 0: statusCode(), statusText()
    Closed,    ///< the server closed the connection (or reset it)
    Timeout,   ///< no connection, or no reply, within the options' timeout
    Protocol,  ///< the server sent what is no reply of the exchange
  };

  /// `message` is the whole text what() returns.
  Error(Kind kind, std::string address, const std::string& message, std::string request = {},
        unsigned int statusCode = 0, std::string statusText = {});
  /// Out of line: the class's virtual table lives in the library.
  ~Error() override;
  /// Copies, as exceptions are.
  Error(const Error& other);
  /// Copies, as exceptions are.
  Error& operator=(const Error& other);

  /// What failed.
  Kind kind() const noexcept;
  /// The server's address as `host:port` (`[::1]:5150` for IPv6).
  const std::string& address() const noexcept;
  /// The request whose reply failed (`StartBrowseIn`), empty before the first request.
  const std::string& request() const noexcept;
  /// The status code of a Kind::Status reply, else 0.
  unsigned int statusCode() const noexcept;
  /// The status text of a Kind::Status reply, in UTF-8, else empty.
  const std::string& statusText() const noexcept;

 private:
  Kind m_Kind;
  std::string m_Address;
  std::string m_Request;
  unsigned int m_StatusCode;
  std::string m_StatusText;
};

/// Called with the ports of each response of a browse; returns false to stop the browse.
using WatchCallback = std::function<bool(const std::vector<BrowseService::PortInfo>& ports)>;

/// The client of one server. Each call makes its own connection and closes it before it
/// returns. One call at a time; Interrupt() may be called from any thread.
class VEXLOBROWSECLIENT_API Client {
 public:
  /// Keeps `options`; connects only when called.
  explicit Client(ClientOptions options);
  /// Ends nothing on the server: every call has already closed what it opened.
  ~Client();
  /// Moves the client; the moved-from client may only be destroyed.
  Client(Client&& other) noexcept;
  /// Moves the client; the moved-from client may only be destroyed.
  Client& operator=(Client&& other) noexcept;
  /// Not copied: a client owns its connection's machinery.
  Client(const Client&) = delete;
  /// Not copied: a client owns its connection's machinery.
  Client& operator=(const Client&) = delete;

  /// The ports of the first response of one browse: connects, creates a service, opens a
  /// session, starts the browse, takes its first response, stops the browse, closes the
  /// session and the service. Throws Error.
  std::vector<BrowseService::PortInfo> Browse();

  /// As Browse(), but calls `callback` with the first response and then with every further
  /// response the server sends while the browse is open, until the callback returns false or
  /// Interrupt() is called. The browse is then stopped and the session and service closed;
  /// also when the callback throws, whose exception then leaves Watch. Waiting for a further
  /// response has no timeout; each reply to a request has ClientOptions::replyTimeout.
  /// Throws Error.
  void Watch(const WatchCallback& callback);

  /// Makes a Watch in progress (or the next one, once its first response has been given)
  /// stop as if its callback had returned false. Safe from another thread, not from a signal
  /// handler.
  void Interrupt();

 private:
  class Impl;
  std::unique_ptr<Impl> m_Impl;
};

}  // namespace VexloBrowse

#endif  // VEXLOCOMMON_BROWSE_CLIENT_VEXLO_BROWSE_CLIENT_H_
