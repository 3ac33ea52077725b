// vexlo-browsed: answers browse clients on 127.0.0.1, several at once, one request at a time per
// connection, each connection with identifiers of its own (RequestHandler). While a browse is
// open, each change of the machine's ports sends it the whole list again (PortWatch,
// BrowseUpdates); requests are read while those updates are written. A frame past 16 MiB, one
// that holds no request, a client silent for longer than --idle-timeout (no byte received
// while it holds no browse, or none of its replies taken) and a frame that takes longer than
// --frame-timeout to arrive end that connection only. When all 32 slots are taken, a new
// connection takes the slot of the oldest connection that has completed no request (an update
// taken counts as one), or when every one has, of the one whose last completed request lies
// furthest back. The log has a thread of its own and never holds the server up. SIGINT and
// SIGTERM stop the server.
//
//   vexlo-browsed --port 0 [--idle-timeout 30] [--frame-timeout 120] [--settle 250]
//                 [--rescan 5] [--sysfs-root /sys] [--dev-root /dev]
#include <algorithm>
#include <cctype>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include <asio.hpp>

#include "Frame.h"
#include "LineLog.h"
#include "Options.h"
#include "PortWatch.h"
#include "RequestHandler.h"
#include "SerialPorts.h"

namespace {

using asio::ip::tcp;
using namespace VexloBrowse;
using Clock = std::chrono::steady_clock;

constexpr std::size_t kMaxConnections = 32;
// A body is read in steps of at most this size, so that memory follows the bytes that came,
// not the length a header announced.
constexpr std::size_t kReadStep = 64 * 1024;

constexpr const char* kUsage =
    "vexlo-browsed --port N [--idle-timeout SECONDS] [--frame-timeout SECONDS] [--settle MS] "
    "[--rescan SECONDS] [--sysfs-root DIR] [--dev-root DIR] (both Linux only)";
constexpr const char* kHelp =
    "Answers browse clients on 127.0.0.1; its first line names the port (--port 0 picks a\n"
    "free one).\n"
    "  --idle-timeout SECONDS   the longest a connection may stay silent: no byte received,\n"
    "                           between frames or within one, or none of its replies taken\n"
    "                           (default 30); one with a browse open waits for changes\n"
    "                           without a limit while it takes what it is sent\n"
    "  --frame-timeout SECONDS  the longest one whole frame may take, from its first byte to\n"
    "                           its last (default 120: 16 MiB at 140 KiB/s)\n"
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
    "Either deadline, a frame past 16 MiB or one that holds no request ends that connection\n"
    "only, and the log says which. At most 32 connections are served: when all are taken, a\n"
    "new one takes the slot of the oldest connection that has completed no request, or, when\n"
    "each has completed one, of the one whose last completed request lies furthest back. So\n"
    "idle connections never push out a client that works; to hold every slot against it, each\n"
    "of 32 connections must keep completing requests more often than that client does. An\n"
    "update that a browse takes counts as a completed request.\n";

std::string Seconds(Clock::duration span) {
  return std::to_string(std::chrono::duration_cast<std::chrono::seconds>(span).count()) + " s";
}

struct Deadlines {
  std::chrono::seconds idle;   // the longest silence
  std::chrono::seconds frame;  // the longest one frame may take
};

class Server;

class Connection : public std::enable_shared_from_this<Connection> {
 public:
  Connection(Server& server, tcp::socket socket, unsigned long number);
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
  tcp::socket m_Socket;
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
  Clock::time_point m_FrameStart;
  Clock::time_point m_LastDone;
};

class Server {
 public:
  Server(asio::io_context& io, unsigned short port, Deadlines deadlines, WatchSettings watch,
         PortWatch::Find findPorts, LineLog& log)
      : m_Deadlines(deadlines),
        m_Log(log),
        m_Watch(
            io, std::move(watch), std::move(findPorts),
            [this](const PortList& ports) { return Tell(ports); },
            [this](std::string line) { Say(std::move(line)); }),
        m_FindPorts([this] { return MakePortRecords(*m_Watch.Fresh()); }),
        m_Acceptor(io, tcp::endpoint(asio::ip::address_v4::loopback(), port)),
        m_Signals(io, SIGINT, SIGTERM),
        m_Retry(io) {
    m_Signals.async_wait([this](std::error_code error, int signal) {
      if (!error) Stop(signal);
    });
    Accept();
  }

  // The log's line on how changes are noticed.
  std::string Watch() { return m_Watch.Start(); }
  unsigned short Port() const { return m_Acceptor.local_endpoint().port(); }
  const PortList& CurrentPorts() const { return m_Watch.Current(); }
  const Deadlines& Limits() const { return m_Deadlines; }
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

  void Accept() {
    m_Acceptor.async_accept([this](std::error_code error, tcp::socket socket) {
      if (!m_Acceptor.is_open()) return;  // stopping
      if (error) {
        // Out of file handles, say: try again a little later rather than spin on the error.
        Say("accept failed: " + error.message());
        m_Retry.expires_after(std::chrono::milliseconds(100));
        m_Retry.async_wait([this](std::error_code waited) {
          if (!waited && m_Acceptor.is_open()) Accept();
        });
        return;
      }
      const unsigned long number = ++m_Accepted;
      if (m_Connections.size() >= kMaxConnections) Evict(number);
      auto connection = std::make_shared<Connection>(*this, std::move(socket), number);
      m_Connections.emplace(connection.get(), connection);
      connection->Start();
      Accept();
    });
  }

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
                   std::to_string(kMaxConnections) + " were taken and " +
                   (evicted->Completed() ? "its last request completed " + since + " ago"
                                         : "it completed no request in " + since) +
                   ", the longest");
  }

  // Once the acceptor and every connection are closed, nothing is left to wait for and
  // io_context::run returns.
  void Stop(int signal) {
    Say("stopping on signal " + std::to_string(signal));
    m_Acceptor.close();
    m_Signals.cancel();
    m_Retry.cancel();
    m_Watch.Stop();
    std::vector<std::shared_ptr<Connection>> open;
    for (auto& entry : m_Connections) open.push_back(entry.second);
    for (auto& connection : open) connection->Close("the server stops");
  }

  const Deadlines m_Deadlines;
  LineLog& m_Log;
  PortWatch m_Watch;
  const std::function<PortRecords()> m_FindPorts;
  tcp::acceptor m_Acceptor;
  asio::signal_set m_Signals;
  asio::steady_timer m_Retry;
  std::map<Connection*, std::shared_ptr<Connection>> m_Connections;
  unsigned long m_Accepted = 0;
};

Connection::Connection(Server& server, tcp::socket socket, unsigned long number)
    : m_Server(server),
      m_Socket(std::move(socket)),
      m_Deadline(m_Socket.get_executor()),
      m_Handler(server.FindPorts()),
      m_Number(number),
      m_LastByte(Clock::now()),
      m_LastDone(m_LastByte) {
  m_Server.Say("connection " + std::to_string(m_Number) + " opened");
}

void Connection::Start() {
  // Each write is whole frames: waiting for the client's acknowledgement of the last one before
  // sending more (Nagle's algorithm against a delayed ACK) would hold an update back ~40 ms.
  std::error_code ignored;
  m_Socket.set_option(tcp::no_delay(true), ignored);
  Watch();
  Read();
}

void Connection::Close(const std::string& why) {
  if (!m_Socket.is_open()) return;  // the operations it ended report here too
  std::error_code ignored;
  m_Socket.close(ignored);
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
  if (!m_Socket.is_open()) return;
  const Clock::time_point now = Clock::now();
  const Deadlines& limits = m_Server.Limits();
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
  m_Socket.async_read_some(
      into, [self = shared_from_this()](std::error_code error, std::size_t bytes) {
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
  if (!m_Socket.is_open()) return 0;
  const std::size_t told = m_Updates.Offer(ports);
  Pump();
  return told;
}

void Connection::Pump() {
  if (m_Writing || !m_Socket.is_open()) return;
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
  m_Socket.async_write_some(asio::buffer(m_Out.data() + m_Written, m_Out.size() - m_Written),
                            [self = shared_from_this()](std::error_code error, std::size_t bytes) {
                              if (error) return self->Close(error.message());
                              self->Wrote(bytes);
                            });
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
  auto options = ParseOptions(argc, argv,
                              {{"--port", "0"},
                               {"--idle-timeout", "30"},
                               {"--frame-timeout", "120"},
                               {"--settle", "250"},
                               {"--rescan", "5"},
                               {"--sysfs-root", "/sys"},
                               {"--dev-root", "/dev"}},
                              kUsage);
  unsigned long port = 0;
  unsigned long idleSeconds = 0;
  unsigned long frameSeconds = 0;
  unsigned long settleMs = 0;
  unsigned long rescanSeconds = 0;
  constexpr const char* kProgram = "vexlo-browsed";
  constexpr const char* kSeconds = "a whole number of seconds";
  if (options.empty() ||
      !NumberOption(kProgram, options, "--port", 0, 65535, "a port number", port) ||
      !NumberOption(kProgram, options, "--idle-timeout", 1, 86400, kSeconds, idleSeconds) ||
      !NumberOption(kProgram, options, "--frame-timeout", 1, 86400, kSeconds, frameSeconds) ||
      !NumberOption(kProgram, options, "--settle", 0, 60000, "a whole number of milliseconds",
                    settleMs) ||
      !NumberOption(kProgram, options, "--rescan", 0, 86400, kSeconds, rescanSeconds)) {
    return 2;
  }
  WatchSettings watch;
  watch.settle = std::chrono::milliseconds(settleMs);
  watch.rescan = std::chrono::seconds(rescanSeconds);
  watch.sysfsRoot = options["--sysfs-root"];
  watch.devRoot = options["--dev-root"];
#ifdef _WIN32
  auto findPorts = [] { return FindSerialPorts(); };
#else
  // A tree that is not there would serve no ports and say nothing: refused at once.
  for (const char* root : {"--sysfs-root", "--dev-root"}) {
    std::error_code checked;
    if (!std::filesystem::is_directory(options[root], checked)) {
      std::cerr << kProgram << ": bad " << root << " \"" << options[root] << "\": no such folder\n";
      return 2;
    }
  }
  auto findPorts = [sysfs = watch.sysfsRoot, dev = watch.devRoot] {
    return FindSerialPorts(sysfs, dev);
  };
#endif
  try {
    LineLog log;
    asio::io_context io;
    std::unique_ptr<Server> listening;
    try {
      listening = std::make_unique<Server>(
          io, static_cast<unsigned short>(port),
          Deadlines{std::chrono::seconds(idleSeconds), std::chrono::seconds(frameSeconds)}, watch,
          findPorts, log);
    } catch (const std::system_error& error) {
      std::string reason = error.code().message();
      if (!reason.empty()) reason[0] = static_cast<char>(std::tolower(reason[0]));
      std::cerr << kProgram << ": cannot listen on 127.0.0.1:" << port << ": " << reason
                << (error.code() == asio::error::address_in_use ? " (--port 0 picks a free port)"
                                                                : "")
                << "\n";
      return 1;
    }
    Server& server = *listening;
    // Written before any other line and at once: whoever started the server waits for it.
    WriteStdoutLine("listening on 127.0.0.1:" + std::to_string(server.Port()));
    log.Say(server.Watch());
    io.run();
  } catch (const std::exception& error) {
    std::cerr << "vexlo-browsed: " << error.what() << "\n";
    return 1;
  }
  return 0;
}
