// vexlo-browsed: answers browse clients on its --listen addresses (mutual TLS where it is
// configured, which an address other than loopback requires), several at once, one request at
// a time per connection, each connection with identifiers of its own (RequestHandler). While a
// browse is open, each change of the machine's ports sends it the whole list again (PortWatch,
// BrowseUpdates); requests are read while those updates are written. A frame past 16 MiB, one
// that holds no request, a client silent for longer than --idle-timeout (no byte received
// while it holds no browse, or none of its replies taken), a frame that takes longer than
// --frame-timeout to arrive and a TLS handshake longer than --handshake-timeout end that
// connection only. When all slots are taken, a new connection takes the slot of the oldest
// connection that has completed no request (an update taken counts as one), or when every one
// has, of the one whose last completed request lies furthest back. The log has a thread of its
// own and never holds the server up. SIGINT and SIGTERM stop the server; SIGHUP reads the TLS
// files again.
//
//   vexlo-browsed [--config FILE] [--listen ADDR:PORT]... [--port 5150] [--idle-timeout 30]
//                 [--frame-timeout 120] [--handshake-timeout 10] [--settle 250] [--rescan 5]
//                 [--sysfs-root /sys] [--dev-root /dev] [--max-connections 32]
//                 [--tls-cert FILE --tls-key FILE --client-ca FILE] [--insecure-plaintext]
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include <asio.hpp>

#include "Frame.h"
#include "LineLog.h"
#include "ListenAddress.h"
#include "Options.h"
#include "PortWatch.h"
#include "RequestHandler.h"
#include "SerialPorts.h"
#include "Settings.h"
#include "Stream.h"
#include "Tls.h"

namespace {

using asio::ip::tcp;
using namespace VexloBrowse;
using Clock = std::chrono::steady_clock;

// A body is read in steps of at most this size, so that memory follows the bytes that came,
// not the length a header announced.
constexpr std::size_t kReadStep = 64 * 1024;

constexpr const char* kUsage =
    "vexlo-browsed [--config FILE] [--listen ADDR:PORT]... [--port N] [--max-connections N] "
    "[--idle-timeout SECONDS] [--frame-timeout SECONDS] [--handshake-timeout SECONDS] "
    "[--settle MS] [--rescan SECONDS] [--sysfs-root DIR] [--dev-root DIR] "
    "[--tls-cert FILE --tls-key FILE --client-ca FILE] [--insecure-plaintext]";
constexpr const char* kHelp =
    "Answers browse clients; its first lines name the addresses it listens on.\n"
    "  --config FILE            reads these settings from FILE, one `name = value` a line\n"
    "                           (`listen = [::1]:5150`, `insecure-plaintext = true`), `#`\n"
    "                           comments; a setting on the command line replaces the file's\n"
    "  --listen ADDR:PORT       an address to listen on, 127.0.0.1:5150 or [::1]:5150; may be\n"
    "                           repeated; port 0 picks a free port (default: 127.0.0.1 and\n"
    "                           [::1], the latter only where the host has it, on --port)\n"
    "  --port N                 the port of the default addresses (default 5150)\n"
    "  --max-connections N      connections served at once (default 32)\n"
    "  --idle-timeout SECONDS   the longest a connection may stay silent: no byte received,\n"
    "                           between frames or within one, or none of its replies taken\n"
    "                           (default 30); one with a browse open waits for changes\n"
    "                           without a limit while it takes what it is sent\n"
    "  --frame-timeout SECONDS  the longest one whole frame may take, from its first byte to\n"
    "                           its last (default 120: 16 MiB at 140 KiB/s)\n"
    "  --handshake-timeout SECONDS  the longest a TLS handshake may take (default 10)\n"
    "  --settle MS              after a change of the ports, how long no further change must\n"
    "                           come before each open browse is sent the new list (default\n"
    "                           250; at most one list per browse in that time)\n"
    "  --rescan SECONDS         how often the ports are enumerated whatever the system tells\n"
    "                           (default 5, 0 for never)\n"
    "  --sysfs-root DIR         the sysfs tree whose tty class lists the ports (Linux only,\n"
    "                           default /sys)\n"
    "  --dev-root DIR           the dev tree whose serial/by-id links name the ports (Linux\n"
    "                           only, default /dev); the paths reported are /dev/... whatever\n"
    "                           the roots\n"
    "  --tls-cert FILE          the server's certificate (PEM), for TLS on every address\n"
    "  --tls-key FILE           its key (PEM), readable by its owner only\n"
    "  --client-ca FILE         the CA whose certificates clients must present (PEM)\n"
    "  --insecure-plaintext     serves an address other than loopback without TLS\n"
    "An address other than loopback is served only with the three TLS files (Linux; on\n"
    "Windows loopback only, in plaintext). SIGHUP reads the TLS files again for new\n"
    "connections.\n"
    "Either deadline, a frame past 16 MiB or one that holds no request ends that connection\n"
    "only, and the log says which. At most --max-connections are served: when all are taken, a\n"
    "new one takes the slot of the oldest connection that has completed no request, or, when\n"
    "each has completed one, of the one whose last completed request lies furthest back. So\n"
    "idle connections never push out a client that works; to hold every slot against it, each\n"
    "of them must keep completing requests more often than that client does. An\n"
    "update that a browse takes counts as a completed request; a connection in its TLS\n"
    "handshake holds a slot too.\n";

std::string Seconds(Clock::duration span) {
  return std::to_string(std::chrono::duration_cast<std::chrono::seconds>(span).count()) + " s";
}

struct Deadlines {
  std::chrono::seconds idle;       // the longest silence
  std::chrono::seconds frame;      // the longest one frame may take
  std::chrono::seconds handshake;  // the longest a TLS handshake may take
};

class Server;

class Connection : public std::enable_shared_from_this<Connection> {
 public:
  Connection(Server& server, std::unique_ptr<ByteStream> stream, unsigned long number);
  void Start();
  // Closes the socket, which ends every operation under way, and leaves the server's list.
  void Close(const std::string& why);

  unsigned long Number() const { return m_Number; }
  // When its last request completed (its replies all taken) or its last update was taken, or
  // when it was accepted.
  Clock::time_point LastDone() const { return m_LastDone; }
  bool Completed() const { return m_Completed; }
  // Hands `ports` to the connection's open browses; how many will be sent it.
  std::size_t Offer(const PortList& ports);

 private:
  void Opened(const std::string& refusal);
  // Reads what the current frame still lacks, at most one step of it.
  void Read();
  void Received(std::size_t bytes);
  void Answer();
  // Writes what waits: replies to requests first, then the updates of every browse that has
  // one. A list that comes while a write is under way waits, replacing an older unsent one.
  void Pump();
  void Write();
  void Wrote(std::size_t bytes);
  // Arms the timer for the earlier of the idle and the frame deadline; when it fires, the
  // state of the moment decides (Expired), so that bytes need not re-arm it.
  void Watch();
  void Expired();

  Server& m_Server;
  const std::unique_ptr<ByteStream> m_Stream;
  const std::string m_Peer;
  bool m_Opening = true;  // until the stream is open (its TLS handshake done)
  asio::steady_timer m_Deadline;
  RequestHandler m_Handler;
  const unsigned long m_Number;
  FrameHeader m_Header{};
  std::size_t m_HeaderHave = 0;
  std::size_t m_Length = 0;
  std::size_t m_BodyHave = 0;
  std::string m_Body;
  std::string m_Replies;
  std::size_t m_Written = 0;
  bool m_InFrame = false;       // a byte of the next frame came
  bool m_Writing = false;       // a frame is on its way out
  bool m_WritingReply = false;  // and it holds replies to a request
  bool m_ReadPaused = false;    // until those replies are taken
  std::string m_Out;            // what is being written
  BrowseUpdates m_Updates;
  bool m_Completed = false;
  Clock::time_point m_LastByte;  // the last byte received or taken
  const Clock::time_point m_Accepted;
  Clock::time_point m_FrameStart;
  Clock::time_point m_LastDone;
};

#ifdef _WIN32
constexpr int kAddressNotAvailable = WSAEADDRNOTAVAIL;
#else
constexpr int kAddressNotAvailable = EADDRNOTAVAIL;
#endif

// Why an address cannot be listened on: the whole line, naming the address.
class ListenError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct Limits {
  Deadlines deadlines;
  std::size_t maxConnections;
};

class Server {
 public:
  // `tls` (null for plaintext) serves every address.
  Server(asio::io_context& io, Limits limits, TlsServer* tls, WatchSettings watch,
         PortWatch::Find findPorts, LineLog& log)
      : m_Io(io),
        m_Limits(limits),
        m_Tls(tls),
        m_Log(log),
        m_Watch(
            io, std::move(watch), std::move(findPorts),
            [this](const PortList& ports) { return Tell(ports); },
            [this](std::string line) { Say(std::move(line)); }),
        m_FindPorts([this] { return MakePortRecords(*m_Watch.Fresh()); }),
        m_Signals(io, SIGINT, SIGTERM),
        m_Reload(io),
        m_Retry(io) {
    m_Signals.async_wait([this](std::error_code error, int signal) {
      if (!error) Stop(signal);
    });
#ifndef _WIN32
    m_Reload.add(SIGHUP);
    WaitForReload();
#endif
  }

  // Listens on `address` and returns the address with the port bound (port 0 picks one);
  // ListenError otherwise, or an empty text when `optional` and the host lacks the address.
  std::string Listen(const ListenAddress& address, bool optional) {
    const tcp::endpoint endpoint(address.address, address.port);
    auto acceptor = std::make_unique<tcp::acceptor>(m_Io);
    std::error_code error;
    acceptor->open(endpoint.protocol(), error);
    // Each address is its own: [::] does not take 0.0.0.0's port too.
    if (!error && address.address.is_v6()) acceptor->set_option(asio::ip::v6_only(true), error);
    if (!error) acceptor->set_option(tcp::acceptor::reuse_address(true), error);
    if (!error) acceptor->bind(endpoint, error);
    if (!error) acceptor->listen(asio::socket_base::max_listen_connections, error);
    if (error) {
      const bool absent = error == asio::error::address_family_not_supported ||
                          (error.category() == asio::error::get_system_category() &&
                           error.value() == kAddressNotAvailable);
      if (optional && absent) return "";
      std::string reason = absent ? "not an address of this machine" : error.message();
      if (!reason.empty()) reason[0] = static_cast<char>(std::tolower(reason[0]));
      if (error == asio::error::address_in_use) reason += " (--port 0 picks a free port)";
      throw ListenError("cannot listen on " + address.Text() + ": " + reason);
    }
    const std::string bound = address.TextWithPort(acceptor->local_endpoint().port());
    m_Acceptors.push_back(std::move(acceptor));
    Accept(*m_Acceptors.back());
    return bound;
  }

  // The log's line on how changes are noticed.
  std::string Watch() { return m_Watch.Start(); }
  const PortList& CurrentPorts() const { return m_Watch.Current(); }
  const Deadlines& Limits() const { return m_Limits.deadlines; }
  const std::function<PortRecords()>& FindPorts() const { return m_FindPorts; }
  void Say(std::string line) { m_Log.Say(std::move(line)); }
  void Forget(Connection* connection) { m_Connections.erase(connection); }

 private:
  // One enumeration serves every browse: each connection is handed the same list.
  std::size_t Tell(const PortList& ports) {
    std::vector<std::shared_ptr<Connection>> open;  // a write that fails closes its connection
    for (auto& entry : m_Connections) open.push_back(entry.second);
    std::size_t told = 0;
    for (auto& connection : open) told += connection->Offer(ports);
    return told;
  }

  void Accept(tcp::acceptor& acceptor) {
    acceptor.async_accept([this, &acceptor](std::error_code error, tcp::socket socket) {
      if (!acceptor.is_open()) return;  // stopping
      if (error) {
        // Out of file handles, say: try again a little later rather than spin on the error.
        Say("accept failed: " + error.message());
        m_Retry.expires_after(std::chrono::milliseconds(100));
        m_Retry.async_wait([this, &acceptor](std::error_code waited) {
          if (!waited && acceptor.is_open()) Accept(acceptor);
        });
        return;
      }
      const unsigned long number = ++m_Accepted;
      // A connection in its handshake holds a slot as any other, and can lose it the same way.
      if (m_Connections.size() >= m_Limits.maxConnections) Evict(number);
      // Each write is whole frames: waiting for the client's acknowledgement of the last one
      // before sending more (Nagle's algorithm against a delayed ACK) would hold an update back
      // ~40 ms.
      std::error_code ignored;
      socket.set_option(tcp::no_delay(true), ignored);
#ifdef _WIN32
      auto stream = MakePlainStream(std::move(socket));
#else
      auto stream = m_Tls ? m_Tls->Wrap(std::move(socket)) : MakePlainStream(std::move(socket));
#endif
      auto connection = std::make_shared<Connection>(*this, std::move(stream), number);
      m_Connections.emplace(connection.get(), connection);
      connection->Start();
      Accept(acceptor);
    });
  }

#ifndef _WIN32
  // New connections take the files read now; open ones keep what they were accepted with.
  void WaitForReload() {
    m_Reload.async_wait([this](std::error_code error, int) {
      if (error) return;
      if (m_Tls == nullptr) {
        Say("SIGHUP: no TLS files to read again, the server serves plaintext");
      } else {
        const std::string failed = m_Tls->Reload();
        Say(failed.empty() ? "SIGHUP: TLS files read again, new connections use them"
                           : "SIGHUP: TLS files not taken, the old ones stay in use: " + failed);
      }
      WaitForReload();
    });
  }
#endif

  // Whatever the others do (wait, trickle a frame, leave their replies), a connection that
  // never completed a request gives its slot first (the oldest of them), so that a flood of
  // idle connections costs a working client nothing; among connections that all completed
  // one, the one that has gone longest since its last. Holding every slot then takes steady
  // work, and a new client always gets in.
  void Evict(unsigned long number) {
    auto oldest = std::min_element(
        m_Connections.begin(), m_Connections.end(), [](const auto& a, const auto& b) {
          return std::make_pair(a.second->Completed(), a.second->LastDone()) <
                 std::make_pair(b.second->Completed(), b.second->LastDone());
        });
    std::shared_ptr<Connection> evicted = oldest->second;
    const std::string since = Seconds(Clock::now() - evicted->LastDone());
    evicted->Close("its slot given to connection " + std::to_string(number) + ": all " +
                   std::to_string(m_Limits.maxConnections) + " were taken and " +
                   (evicted->Completed() ? "its last request completed " + since + " ago"
                                         : "it completed no request in " + since) +
                   ", the longest");
  }

  // Once the acceptors and every connection are closed, nothing is left to wait for and
  // io_context::run returns.
  void Stop(int signal) {
    Say("stopping on signal " + std::to_string(signal));
    for (auto& acceptor : m_Acceptors) acceptor->close();
    m_Signals.cancel();
    m_Reload.cancel();
    m_Retry.cancel();
    m_Watch.Stop();
    std::vector<std::shared_ptr<Connection>> open;
    for (auto& entry : m_Connections) open.push_back(entry.second);
    for (auto& connection : open) connection->Close("the server stops");
  }

  asio::io_context& m_Io;
  const struct Limits m_Limits;
  TlsServer* m_Tls;
  LineLog& m_Log;
  PortWatch m_Watch;
  const std::function<PortRecords()> m_FindPorts;
  std::vector<std::unique_ptr<tcp::acceptor>> m_Acceptors;
  asio::signal_set m_Signals;
  asio::signal_set m_Reload;
  asio::steady_timer m_Retry;
  std::map<Connection*, std::shared_ptr<Connection>> m_Connections;
  unsigned long m_Accepted = 0;
};

Connection::Connection(Server& server, std::unique_ptr<ByteStream> stream, unsigned long number)
    : m_Server(server),
      m_Stream(std::move(stream)),
      m_Peer(m_Stream->Peer()),
      m_Deadline(m_Stream->Executor()),
      m_Handler(server.FindPorts()),
      m_Number(number),
      m_LastByte(Clock::now()),
      m_Accepted(m_LastByte),
      m_LastDone(m_LastByte) {
  m_Server.Say("connection " + std::to_string(m_Number) + " opened from " + m_Peer);
}

void Connection::Start() {
  Watch();
  m_Stream->Open(
      [self = shared_from_this()](const std::string& refusal) { self->Opened(refusal); });
}

// Nothing is read from a client, nor issued to it, before its stream is open.
void Connection::Opened(const std::string& refusal) {
  if (!m_Stream->IsOpen()) return;  // closed meanwhile: evicted, timed out, stopping
  if (!refusal.empty()) return Close("refused from " + m_Peer + ": " + refusal);
  m_Opening = false;
  const std::string identity = m_Stream->Identity();
  if (!identity.empty()) {
    m_Server.Say("connection " + std::to_string(m_Number) + " accepted from " + m_Peer + identity);
  }
  m_LastByte = Clock::now();
  Watch();
  Read();
}

void Connection::Close(const std::string& why) {
  if (!m_Stream->IsOpen()) return;  // the operations it ended report here too
  m_Stream->Close();
  m_Deadline.cancel();
  // How many lists a newer one replaced before they could be sent: what a client that does
  // not read would otherwise have cost.
  const std::size_t replaced = m_Updates.Replaced();
  m_Server.Say("connection " + std::to_string(m_Number) + " closed: " + why +
               (replaced == 0 ? std::string()
                              : " (" + std::to_string(replaced) +
                                    " updates replaced by newer ones before they were sent)"));
  m_Server.Forget(this);  // the caller's handler still holds this connection
}

void Connection::Watch() {
  if (m_Opening) {
    m_Deadline.expires_at(m_Accepted + m_Server.Limits().handshake);
    m_Deadline.async_wait([self = shared_from_this()](std::error_code error) {
      if (!error) self->Expired();
    });
    return;
  }
  Clock::time_point due = m_LastByte + m_Server.Limits().idle;
  // Waiting for changes with nothing to write: looked at again an idle time from now.
  if (due <= Clock::now()) due = Clock::now() + m_Server.Limits().idle;
  if (m_InFrame) due = std::min(due, m_FrameStart + m_Server.Limits().frame);
  m_Deadline.expires_at(due);  // ends the wait armed before
  m_Deadline.async_wait([self = shared_from_this()](std::error_code error) {
    if (!error) self->Expired();
  });
}

void Connection::Expired() {
  if (!m_Stream->IsOpen()) return;
  const Clock::time_point now = Clock::now();
  const Deadlines& limits = m_Server.Limits();
  if (m_Opening) {
    if (now < m_Accepted + limits.handshake) return Watch();
    return Close("refused from " + m_Peer + ": TLS handshake not complete after " +
                 Seconds(limits.handshake) + " (--handshake-timeout)");
  }
  if (m_InFrame && now >= m_FrameStart + limits.frame) {
    return Close("a frame not complete after " + Seconds(limits.frame) + " (--frame-timeout)");
  }
  if (now >= m_LastByte + limits.idle) {
    const std::string idle = Seconds(limits.idle) + " (--idle-timeout)";
    if (m_Writing) return Close("its replies not taken for " + idle);
    // A client with a browse open waits for its updates: silence is what it should do.
    if (!m_InFrame && m_Updates.AnyOpen()) return Watch();
    return Close("silent for " + idle + (m_InFrame ? " within a frame" : ""));
  }
  Watch();
}

void Connection::Read() {
  asio::mutable_buffer into;
  if (m_HeaderHave < kFrameHeaderBytes) {
    into = asio::buffer(m_Header.data() + m_HeaderHave, kFrameHeaderBytes - m_HeaderHave);
  } else {
    if (m_BodyHave == m_Body.size()) {
      m_Body.resize(m_BodyHave + std::min(kReadStep, m_Length - m_BodyHave));
    }
    into = asio::buffer(&m_Body[m_BodyHave], m_Body.size() - m_BodyHave);
  }
  m_Stream->ReadSome(into, [self = shared_from_this()](std::error_code error, std::size_t bytes) {
    if (!error) return self->Received(bytes);
    if (error != asio::error::eof) return self->Close(error.message());
    self->Close(self->m_InFrame ? "the client left within a frame" : "the client left");
  });
}

void Connection::Received(std::size_t bytes) {
  m_LastByte = Clock::now();
  if (!m_InFrame) {
    m_InFrame = true;
    m_FrameStart = m_LastByte;
    Watch();  // the frame deadline may come before the idle one
  }
  if (m_HeaderHave < kFrameHeaderBytes) {
    m_HeaderHave += bytes;
    if (m_HeaderHave < kFrameHeaderBytes) return Read();
    m_Length = FrameLength(m_Header);
    if (m_Length > kMaxFrameBytes) {
      return Close("a frame of " + std::to_string(m_Length) + " bytes, past the limit");
    }
    m_Body.clear();
    m_BodyHave = 0;
  } else {
    m_BodyHave += bytes;
  }
  if (m_BodyHave < m_Length) return Read();
  Answer();
}

void Connection::Answer() {
  m_InFrame = false;
  m_HeaderHave = 0;
  try {
    for (auto& reply : m_Handler.Handle(m_Body)) m_Replies += EncodeFrame(*reply);
  } catch (const std::exception& error) {
    return Close(std::string("no request: ") + error.what());
  }
  std::string().swap(m_Body);  // up to 16 MiB, not kept for the next frame
  // A browse stopped or closed drops its unsent update here, before its last reply is written.
  m_Updates.Follow(m_Handler.OpenBrowses(), m_Server.CurrentPorts());
  // The next request is read once these replies are taken: a client that sends and never
  // reads holds one request's replies, not a growing pile.
  m_ReadPaused = true;
  Pump();
}

std::size_t Connection::Offer(const PortList& ports) {
  if (!m_Stream->IsOpen() || m_Opening) return 0;
  const std::size_t told = m_Updates.Offer(ports);
  Pump();
  return told;
}

void Connection::Pump() {
  if (m_Writing || m_Opening || !m_Stream->IsOpen()) return;
  m_Out.clear();
  m_WritingReply = !m_Replies.empty();
  if (m_WritingReply) {
    m_Out.swap(m_Replies);
  } else {
    // Every browse's update in one write: each is sent from here on, and a later change
    // waits for the next write.
    BrowseKey key;
    PortList ports;
    while (m_Updates.Next(key, ports)) {
      try {
        m_Out += EncodeFrame(*BrowseResponse(key, MakePortRecords(*ports)));
      } catch (const std::exception& error) {
        return Close(std::string("an update not written: ") + error.what());
      }
    }
    if (m_Out.empty()) return;
  }
  m_Writing = true;
  m_Written = 0;
  // The time a frame may wait to be taken runs from now, not from the last byte long ago.
  m_LastByte = Clock::now();
  Write();
}

// Piece by piece, so that each piece the client takes counts against --idle-timeout.
void Connection::Write() {
  m_Stream->WriteSome(asio::buffer(m_Out.data() + m_Written, m_Out.size() - m_Written),
                      [self = shared_from_this()](std::error_code error, std::size_t bytes) {
                        if (error) return self->Close(error.message());
                        self->Wrote(bytes);
                      });
}

// The names of the command line and of the --config file, one table for both.
const std::vector<SettingRule> kSettings = {
    {"config", SettingRule::kValue, ""},
    {"listen", SettingRule::kList, ""},
    {"port", SettingRule::kValue, "5150"},
    {"max-connections", SettingRule::kValue, "32"},
    {"idle-timeout", SettingRule::kValue, "30"},
    {"frame-timeout", SettingRule::kValue, "120"},
    {"handshake-timeout", SettingRule::kValue, "10"},
    {"settle", SettingRule::kValue, "250"},
    {"rescan", SettingRule::kValue, "5"},
    {"sysfs-root", SettingRule::kValue, "/sys"},
    {"dev-root", SettingRule::kValue, "/dev"},
    {"tls-cert", SettingRule::kValue, ""},
    {"tls-key", SettingRule::kValue, ""},
    {"client-ca", SettingRule::kValue, ""},
    {"insecure-plaintext", SettingRule::kFlag, ""},
};

constexpr const char* kProgram = "vexlo-browsed";

// A refusal of the start that the user can mend: exit status 1 for an address (taken,
// malformed, not of this machine), 2 for the rest of the settings.
struct StartError {
  std::string line;
  int status;
};

struct Start {
  std::vector<ListenAddress> addresses;
  bool defaults = false;  // the default addresses: [::1] may be missing
  Limits limits{};
  WatchSettings watch;
  TlsFiles tls;
  bool secure = false;
  std::vector<std::string> warnings;
};

Start Read(const Settings& settings) {
  constexpr const char* kSeconds = "a whole number of seconds";
  Start start;
  start.limits.deadlines.idle =
      std::chrono::seconds(NumberSetting(settings.Value("idle-timeout"), 1, 86400, kSeconds));
  start.limits.deadlines.frame =
      std::chrono::seconds(NumberSetting(settings.Value("frame-timeout"), 1, 86400, kSeconds));
  start.limits.deadlines.handshake =
      std::chrono::seconds(NumberSetting(settings.Value("handshake-timeout"), 1, 3600, kSeconds));
  start.limits.maxConnections =
      NumberSetting(settings.Value("max-connections"), 1, 65536, "a number of connections");
  start.watch.settle = std::chrono::milliseconds(
      NumberSetting(settings.Value("settle"), 0, 60000, "a whole number of milliseconds"));
  start.watch.rescan =
      std::chrono::seconds(NumberSetting(settings.Value("rescan"), 0, 86400, kSeconds));
  start.watch.sysfsRoot = settings.Value("sysfs-root").text;
  start.watch.devRoot = settings.Value("dev-root").text;
#ifndef _WIN32
  // A tree that is not there would serve no ports and say nothing: refused at once.
  for (const char* root : {"sysfs-root", "dev-root"}) {
    std::error_code checked;
    if (!std::filesystem::is_directory(settings.Value(root).text, checked)) {
      throw SettingsError(settings.Value(root).Bad("no such folder"));
    }
  }
#endif
  const unsigned long port = NumberSetting(settings.Value("port"), 0, 65535, "a port number");

  const auto& listen = settings.List("listen");
  if (listen.empty()) {
    start.defaults = true;
    for (const char* host : {"127.0.0.1", "::1"}) {
      start.addresses.push_back({asio::ip::make_address(host), static_cast<unsigned short>(port)});
    }
  } else if (settings.Given("port")) {
    throw SettingsError(settings.Value("port").where + settings.Value("port").name +
                        " is the port of the default addresses; with listen, each address "
                        "names its port");
  }
  for (const SettingValue& value : listen) {
    ListenAddress address;
    std::string why;
    if (!ParseListenAddress(value.text, address, why)) {
      throw StartError{value.where + "cannot listen on " + value.text + ": " + why, 1};
    }
    start.addresses.push_back(address);
  }

  const std::string tlsNames = "--tls-cert, --tls-key and --client-ca";
  const int tlsGiven =
      settings.Given("tls-cert") + settings.Given("tls-key") + settings.Given("client-ca");
  if (tlsGiven != 0 && tlsGiven != 3) throw SettingsError(tlsNames + " go together");
  start.secure = tlsGiven == 3;
  start.tls = {settings.Value("tls-cert").text, settings.Value("tls-key").text,
               settings.Value("client-ca").text};
  for (const ListenAddress& address : start.addresses) {
    if (address.Loopback()) continue;
#ifdef _WIN32
    throw StartError{"cannot listen on " + address.Text() +
                         ": on Windows the server serves loopback addresses only (127.0.0.1, "
                         "[::1]), in plaintext",
                     1};
#else
    if (start.secure) continue;
    if (!settings.Flag("insecure-plaintext")) {
      throw StartError{"cannot listen on " + address.Text() +
                           ": an address other than loopback "
                           "is served only with " +
                           tlsNames +
                           " (clients with certificates of that CA), or with "
                           "--insecure-plaintext",
                       2};
    }
    start.warnings.push_back("warning: " + address.Text() +
                             " is served in plaintext (--insecure-plaintext): whoever reaches "
                             "it can read this machine's ports, unauthenticated");
#endif
  }
#ifdef _WIN32
  if (start.secure) throw SettingsError("this server has no TLS on Windows: " + tlsNames);
#endif
  return start;
}

void Connection::Wrote(std::size_t bytes) {
  m_LastByte = Clock::now();
  m_Written += bytes;
  if (m_Written < m_Out.size()) return Write();
  m_Writing = false;
  // A request answered and an update taken both count as work done, for eviction.
  m_Completed = true;
  m_LastDone = m_LastByte;
  if (m_WritingReply && m_ReadPaused) {
    m_ReadPaused = false;
    Read();
  }
  Pump();
}

}  // namespace

int main(int argc, char** argv) {
  if (WantsHelp(argc, argv)) {
    std::cout << "usage: " << kUsage << "\n" << kHelp;
    return 0;
  }
#ifndef _WIN32
  // A log reader or client that went away makes a write fail, not end the server.
  std::signal(SIGPIPE, SIG_IGN);
#endif
  Start start;
  try {
    start = Read(Settings(kSettings, argc, argv));
  } catch (const SettingsError& error) {
    std::cerr << kProgram << ": " << error.what() << "\n";
    return 2;
  } catch (const StartError& error) {
    std::cerr << kProgram << ": " << error.line << "\n";
    return error.status;
  }
#ifdef _WIN32
  auto findPorts = [] { return FindSerialPorts(); };
#else
  auto findPorts = [sysfs = start.watch.sysfsRoot, dev = start.watch.devRoot] {
    return FindSerialPorts(sysfs, dev);
  };
#endif
  try {
#ifdef _WIN32
    TlsServer* const tls = nullptr;  // plaintext, on loopback only
#else
    std::unique_ptr<TlsServer> owned;
    if (start.secure) owned = std::make_unique<TlsServer>(start.tls);
    TlsServer* const tls = owned.get();
#endif
    LineLog log;
    asio::io_context io;
    Server server(io, start.limits, tls, start.watch, findPorts, log);
    std::vector<std::string> notes;
    std::vector<std::string> listening;
    for (const ListenAddress& address : start.addresses) {
      const bool optional = start.defaults && address.address.is_v6();
      std::string bound;
      try {
        bound = server.Listen(address, optional);
      } catch (const ListenError& error) {
        std::cerr << kProgram << ": " << error.what() << "\n";
        return 1;
      }
      if (bound.empty()) {
        notes.push_back("no IPv6 loopback on this host: " + address.Text() + " not listened on");
        continue;
      }
      listening.push_back("listening on " + bound);
    }
    // Written before any other line and at once: whoever started the server waits for them.
    for (const auto& line : listening) WriteStdoutLine(line);
    for (auto& line : notes) log.Say(std::move(line));
    for (auto& line : start.warnings) log.Say(std::move(line));
    log.Say(server.Watch());
    io.run();
  } catch (const std::exception& error) {
    std::cerr << kProgram << ": " << error.what() << "\n";
    return 1;
  }
  return 0;
}
