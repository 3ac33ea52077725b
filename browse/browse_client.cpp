// browse_client: one exchange with vexlo-browsed, or --repeat N of them on one connection. An
// exchange creates a service, opens a session, starts a browse, stops it, closes the session
// and then the service, each with the identifiers the server issued, and prints the tree of
// every reply; it leaves nothing open on the connection. The client exits with 0 when every
// reply reports success, 1 when one reports another status (at once), and 2 when the
// exchange fails.
//
//   browse_client --port N [--host 127.0.0.1] [--repeat 1]
#include <iostream>
#include <memory>
#include <stdexcept>
#include <string>
#include <system_error>

#include <VexloWire.h>
#include <asio.hpp>

#include "Frame.h"
#include "Options.h"
#include <VexloCommon.h>

namespace {

using asio::ip::tcp;
using namespace VexloBrowse;

// The next reply, read into a `Reply` by the direct road, then printed as its tree: the class
// is the one the request calls for, and the root's name must agree.
template <typename Reply>
Reply Receive(tcp::socket& socket) {
  const std::string body = ReadBody(socket);
  if (ServiceModel::DataTypes::PeekRootName(body) != Reply::m_TypeName)
    throw std::runtime_error("an unexpected reply");
  Reply reply;
  DecodeBinary(body, reply, FrameLimits());
  std::unique_ptr<ServiceModel::DataTypes::ServiceType> tree(reply.StoreTo(nullptr));
  std::cout << ServiceModel::DataTypes::ToText(*tree) << "\n";
  return reply;
}

// Sends `request` and reads its first reply.
template <typename Reply>
Reply Ask(tcp::socket& socket, ServiceModel::StubProxy::UserParameters& request) {
  WriteMessage(socket, request);
  return Receive<Reply>(socket);
}

int Exchange(tcp::socket& socket) {
  BrowseService::ServiceCreateIn create;
  create.m_ServiceSpecification.SetXml(L"<service name=\"browse\"/>");
  const auto server = Ask<BrowseService::ServerStatusOut>(socket, create);
  if (server.m_StatusCode != 0) return 1;

  BrowseService::SessionOpenIn open;
  open.m_ServiceId = server.m_ServiceId;
  open.m_SessionConfiguration.SetXml(L"<session/>");
  const auto session = Ask<BrowseService::SessionStatusOut>(socket, open);
  if (session.m_StatusCode != 0) return 1;

  BrowseService::StartBrowseIn start;
  start.m_ServiceId = session.m_ServiceId;
  start.m_SessionId = session.m_SessionId;
  start.m_BrowseParameters.SetXml(L"<browse filter=\"serial\"/>");
  const auto started = Ask<BrowseService::BrowseStatusOut>(socket, start);
  if (started.m_StatusCode != 0) return 1;  // no response follows
  Receive<BrowseService::BrowseResponseOut>(socket);

  BrowseService::StopBrowseIn stop;
  stop.m_ServiceId = started.m_ServiceId;
  stop.m_SessionId = started.m_SessionId;
  stop.m_BrowseId = started.m_BrowseId;
  if (Ask<BrowseService::BrowseStatusOut>(socket, stop).m_StatusCode != 0) return 1;

  BrowseService::CloseIn close;
  close.m_ServiceId = started.m_ServiceId;
  close.m_SessionId = started.m_SessionId;
  if (Ask<BrowseService::SessionStatusOut>(socket, close).m_StatusCode != 0) return 1;

  close.m_SessionId = 0;  // session and browse 0: the service itself
  return Ask<BrowseService::SessionStatusOut>(socket, close).m_StatusCode == 0 ? 0 : 1;
}

constexpr const char* kUsage = "browse_client --port N [--host 127.0.0.1] [--repeat 1]";

}  // namespace

int main(int argc, char** argv) {
  if (WantsHelp(argc, argv)) {
    std::cout << "usage: " << kUsage << "\n"
              << "Runs the exchange with vexlo-browsed on --port (--repeat times, one\n"
                 "connection) and prints every reply; exits with 0 when all report success.\n";
    return 0;
  }
  auto options = ParseOptions(argc, argv,
                              {{"--port", ""}, {"--host", "127.0.0.1"}, {"--repeat", "1"}}, kUsage);
  unsigned long port = 0;
  unsigned long repeat = 0;
  constexpr const char* kProgram = "browse_client";
  if (options.empty()) return 2;
  if (options["--port"].empty()) {
    std::cerr << kProgram << ": give the server's --port (its first line names it)\n";
    return 2;
  }
  if (!NumberOption(kProgram, options, "--port", 1, 65535, "a port number", port) ||
      !NumberOption(kProgram, options, "--repeat", 1, 1000000, "a number of exchanges", repeat)) {
    return 2;
  }
  // Every failure names the server it concerns.
  const std::string server = options["--host"] + ":" + std::to_string(port);
  asio::io_context io;
  tcp::socket socket(io);
  try {
    tcp::resolver resolver(io);
    asio::connect(socket, resolver.resolve(options["--host"], std::to_string(port)));
  } catch (const std::system_error& error) {
    std::cerr << kProgram << ": cannot connect to " << server << ": " << error.code().message()
              << " (is vexlo-browsed running there, on that --port?)\n";
    return 2;
  }
  try {
    for (unsigned long done = 0; done < repeat; ++done) {
      if (const int code = Exchange(socket); code != 0) return code;
    }
    return 0;
  } catch (const std::exception& error) {
    std::cout.flush();
    std::cerr << kProgram << ": " << server << ": " << error.what() << "\n";
    return 2;
  }
}
