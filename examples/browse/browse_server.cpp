// browse_server: answers browse clients on 127.0.0.1, several at once, one frame at a time per
// connection, each connection with identifiers of its own (RequestHandler). A frame past
// 16 MiB, one that holds no request and a client silent for longer than --idle-timeout while
// the server waits for it end that connection only. SIGINT and SIGTERM stop the server.
//
//   browse_server --port 0 [--idle-timeout 30] [--sysfs-root /sys]
#include <algorithm>
#include <chrono>
#include <csignal>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <asio.hpp>

#include "Frame.h"
#include "Options.h"
#include "RequestHandler.h"
#include "SerialPorts.h"

namespace {

using asio::ip::tcp;
using namespace BrowseExample;

constexpr std::size_t kMaxConnections = 32;
// A body is read in steps of this size, so that memory follows the bytes that came, not the
// length a header announced.
constexpr std::size_t kReadStep = 64 * 1024;

// One line, flushed: whoever started the server reads its output through a pipe.
void Say(const std::string& line) { std::cout << line << std::endl; }

class Server;

class Connection : public std::enable_shared_from_this<Connection> {
 public:
  Connection(Server& server, tcp::socket socket, unsigned long number);
  void Start() { ReadHeader(); }
  // Closes the socket, which ends every operation under way, and leaves the server's list.
  void Close(const std::string& why);

 private:
  void ReadHeader();
  void ReadBody();
  void Answer();
  // The deadline for the client's next frame, or for its taking our replies.
  void Arm();

  Server& m_Server;
  tcp::socket m_Socket;
  asio::steady_timer m_Deadline;
  RequestHandler m_Handler;
  const unsigned long m_Number;
  FrameHeader m_Header{};
  std::size_t m_Length = 0;
  std::string m_Body;
  std::string m_Replies;
};

class Server {
 public:
  Server(asio::io_context& io, unsigned short port, std::chrono::seconds idleTimeout,
         std::function<PortRecords()> findPorts)
      : m_IdleTimeout(idleTimeout),
        m_FindPorts(std::move(findPorts)),
        m_Acceptor(io, tcp::endpoint(asio::ip::address_v4::loopback(), port)),
        m_Signals(io, SIGINT, SIGTERM),
        m_Retry(io) {
    m_Signals.async_wait([this](std::error_code error, int signal) {
      if (!error) Stop(signal);
    });
    Accept();
  }

  unsigned short Port() const { return m_Acceptor.local_endpoint().port(); }
  std::chrono::seconds IdleTimeout() const { return m_IdleTimeout; }
  const std::function<PortRecords()>& FindPorts() const { return m_FindPorts; }
  void Forget(Connection* connection) { m_Connections.erase(connection); }

 private:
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
      if (m_Connections.size() == kMaxConnections) {
        Say("connection refused: " + std::to_string(kMaxConnections) + " are open");
      } else {
        auto connection = std::make_shared<Connection>(*this, std::move(socket), ++m_Accepted);
        m_Connections.emplace(connection.get(), connection);
        connection->Start();
      }
      Accept();
    });
  }

  // Once the acceptor and every connection are closed, nothing is left to wait for and
  // io_context::run returns.
  void Stop(int signal) {
    Say("stopping on signal " + std::to_string(signal));
    m_Acceptor.close();
    m_Signals.cancel();
    m_Retry.cancel();
    std::vector<std::shared_ptr<Connection>> open;
    for (auto& entry : m_Connections) open.push_back(entry.second);
    for (auto& connection : open) connection->Close("the server stops");
  }

  const std::chrono::seconds m_IdleTimeout;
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
      m_Number(number) {
  Say("connection " + std::to_string(m_Number) + " opened");
}

void Connection::Close(const std::string& why) {
  if (!m_Socket.is_open()) return;  // the operations it ended report here too
  std::error_code ignored;
  m_Socket.close(ignored);
  m_Deadline.cancel();
  Say("connection " + std::to_string(m_Number) + " closed: " + why);
  m_Server.Forget(this);  // the caller's handler still holds this connection
}

void Connection::Arm() {
  m_Deadline.expires_after(m_Server.IdleTimeout());  // ends the wait armed before
  m_Deadline.async_wait([self = shared_from_this()](std::error_code error) {
    if (!error)
      self->Close("silent for " + std::to_string(self->m_Server.IdleTimeout().count()) + " s");
  });
}

void Connection::ReadHeader() {
  Arm();
  asio::async_read(
      m_Socket, asio::buffer(m_Header),
      [self = shared_from_this()](std::error_code error, std::size_t) {
        if (error) {
          return self->Close(error == asio::error::eof ? "the client left" : error.message());
        }
        self->m_Length = FrameLength(self->m_Header);
        if (self->m_Length > kMaxFrameBytes) {
          return self->Close("a frame of " + std::to_string(self->m_Length) +
                             " bytes, past the limit");
        }
        self->m_Body.clear();
        self->ReadBody();
      });
}

void Connection::ReadBody() {
  const std::size_t have = m_Body.size();
  if (have == m_Length) return Answer();
  m_Body.resize(have + std::min(kReadStep, m_Length - have));
  asio::async_read(m_Socket, asio::buffer(&m_Body[have], m_Body.size() - have),
                   [self = shared_from_this()](std::error_code error, std::size_t) {
                     if (error) return self->Close("the client left within a frame");
                     self->ReadBody();
                   });
}

void Connection::Answer() {
  m_Replies.clear();
  try {
    std::unique_ptr<ServiceModel::DataTypes::ServiceType> request =
        ServiceModel::DataTypes::DecodeBinary(m_Body, FrameLimits());
    for (auto& reply : m_Handler.Handle(request.get())) m_Replies += EncodeFrame(*reply);
  } catch (const std::exception& error) {
    return Close(std::string("no request: ") + error.what());
  }
  std::string().swap(m_Body);  // up to 16 MiB, not kept for the next frame
  Arm();
  asio::async_write(m_Socket, asio::buffer(m_Replies),
                    [self = shared_from_this()](std::error_code error, std::size_t) {
                      if (error) return self->Close(error.message());
                      self->ReadHeader();
                    });
}

}  // namespace

int main(int argc, char** argv) {
  auto options = ParseOptions(
      argc, argv, {{"--port", "0"}, {"--idle-timeout", "30"}, {"--sysfs-root", "/sys"}},
      "browse_server --port N [--idle-timeout SECONDS] [--sysfs-root DIR (Linux)]");
  unsigned long port = 0;
  unsigned long idleSeconds = 0;
  if (options.empty() || !ParseNumber(options["--port"], 65535, port) ||
      !ParseNumber(options["--idle-timeout"], 86400, idleSeconds) || idleSeconds == 0) {
    if (!options.empty()) std::cerr << "browse_server: bad --port or --idle-timeout\n";
    return 2;
  }
#ifdef _WIN32
  auto findPorts = [] { return MakePortRecords(FindSerialPorts()); };
#else
  auto findPorts = [root = options["--sysfs-root"]] {
    return MakePortRecords(FindSerialPorts(root));
  };
#endif
  try {
    asio::io_context io;
    Server server(io, static_cast<unsigned short>(port), std::chrono::seconds(idleSeconds),
                  findPorts);
    Say("listening on 127.0.0.1:" + std::to_string(server.Port()));
    io.run();
  } catch (const std::exception& error) {
    std::cerr << "browse_server: " << error.what() << "\n";
    return 1;
  }
  return 0;
}
