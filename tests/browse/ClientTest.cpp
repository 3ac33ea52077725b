// VexloBrowse::Client against a server in this process on 127.0.0.1: the request handling of
// vexlo-browsed (RequestHandler) behind a script that can push further responses, refuse the
// start, or keep silent. Each server takes one connection and ends with it.
#include <atomic>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <VexloBrowseClient.h>
#include <VexloWire.h>
#include <asio.hpp>
#include <gtest/gtest.h>

#include "Frame.h"
#include "RequestHandler.h"
#include "service_model/ScalarType.h"

namespace {

using asio::ip::tcp;
using BrowseService::PortInfo;
using ServiceModel::DataTypes::AnyType;
using ServiceModel::DataTypes::ScalarType;

// Gives the port the same fixed vendor id whatever its name, so tests tell ports apart by PortName
// alone, which NameOf reads back.
PortInfo Port(const std::wstring& name) {
  PortInfo port;
  port.m_PropertyBag[L"PortName"] = AnyType(new ScalarType<std::wstring>(name, L""));
  port.m_PropertyBag[L"VendorId"] = AnyType(new ScalarType<unsigned int>(0x0403, L""));
  return port;
}

// A port without a PortName makes at() throw std::out_of_range; a PortName that is no wide string
// gives an empty name, because the pointer cast then yields null.
std::wstring NameOf(const PortInfo& port) {
  const auto* name = dynamic_cast<const ScalarType<std::wstring>*>(
      port.m_PropertyBag.at(L"PortName").GetServiceType());
  return name != nullptr ? name->GetValue() : L"";
}

// The tests fill this by position, as in {3, false, false}, so the order of the fields matters to
// them.
struct Script {
  unsigned int pushes = 0;   // further responses after the first, one a port more each
  bool refuseStart = false;  // StartBrowseIn answered with status 4
  bool silent = false;       // nothing answered
};

class TestServer {
 public:
  // Port 0 lets the system choose a free port. The acceptor is bound and listening before the
  // thread starts, so a client may connect as soon as the constructor returns.
  explicit TestServer(Script script)
      : m_Script(script), m_Acceptor(m_Io, tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0)) {
    m_Thread = std::thread([this] { Serve(); });
  }
  ~TestServer() {
    if (!m_Accepted.load()) {  // unblocks the accept of a test that never connected
      asio::io_context io;
      tcp::socket wake(io);
      // With an error_code a failed connect is reported instead of thrown, which matters inside a
      // destructor.
      asio::error_code ignored;
      wake.connect(m_Acceptor.local_endpoint(), ignored);
    }
    // Serve uses the other members, so it has to end before they are destroyed. It ends when
    // reading from the client fails, so the tests declare the server before the client.
    m_Thread.join();
  }
  TestServer(const TestServer&) = delete;
  TestServer& operator=(const TestServer&) = delete;

  unsigned short port() const { return m_Acceptor.local_endpoint().port(); }
  // The root names of the requests, once the client has gone.
  std::vector<std::wstring> requests() {
    // Joining first makes m_Requests readable without a lock, as its only writer has ended. It
    // also waits for the client's connection to end, so a client that kept it open would hold up
    // the test here.
    m_Thread.join();
    // Joining a thread twice throws, so an empty one takes its place for the destructor, or a
    // second call, to join.
    m_Thread = std::thread([] {});
    return m_Requests;
  }

 private:
  // Runs on m_Thread. Each request's name is recorded before the script decides on the answer, so
  // refused and unanswered requests are listed too.
  void Serve() {
    tcp::socket socket(m_Io);
    m_Acceptor.accept(socket);
    m_Accepted.store(true);
    // Stays 1, so the handler's own answer to StartBrowseIn lists just ttyUSB0; longer lists come
    // from the push loop below.
    unsigned int count = 1;
    VexloBrowse::RequestHandler handler([&count] {
      VexloBrowse::PortRecords ports;
      for (unsigned int i = 0; i < count; ++i) {
        ports.push_back(std::make_unique<PortInfo>(Port(L"ttyUSB" + std::to_wstring(i))));
      }
      return ports;
    });
    try {
      for (int frames = 0; frames < 100; ++frames) {
        const std::string body = VexloBrowse::ReadBody(socket);
        const std::wstring root = ServiceModel::DataTypes::PeekRootName(body);
        m_Requests.push_back(root);
        // Goes on reading instead of returning, which keeps the connection open: the client runs
        // into its reply timeout and not into a closed connection.
        if (m_Script.silent) continue;
        // The handler never sees the refused start and so issues no browse, but it still knows the
        // service and session opened before and can answer their closing.
        if (m_Script.refuseStart && root == BrowseService::StartBrowseIn::m_TypeName) {
          BrowseService::BrowseStatusOut refused;
          refused.m_StatusCode = VexloBrowse::kTooMany;
          refused.m_BrowseStatus = L"too many open: at most 64";
          VexloBrowse::WriteMessage(socket, refused);
          continue;
        }
        const VexloBrowse::Replies replies = handler.Handle(body);
        for (const auto& reply : replies) VexloBrowse::WriteMessage(socket, *reply);
        if (root != BrowseService::StartBrowseIn::m_TypeName) continue;
        // A successful start ends with a BrowseResponseOut. If the handler answers with an error
        // status instead, the cast gives null and nothing is pushed.
        const auto* response =
            dynamic_cast<const BrowseService::BrowseResponseOut*>(replies.back().get());
        for (unsigned int push = 0; response != nullptr && push < m_Script.pushes; ++push) {
          // The copy keeps the identifiers of the first response. The collection holds raw
          // pointers that clear() would not free, so the copied ports are deleted first; this
          // relies on the copy having ports of its own.
          BrowseService::BrowseResponseOut next(*response);
          for (PortInfo* port : next.m_PortCollection) delete port;
          next.m_PortCollection.clear();
          // Push 0 lists two ports, ttyUSB0 and ttyUSB1, and push 2 lists four. All pushes are
          // written before the next request is read.
          for (unsigned int i = 0; i < push + 2; ++i) {
            next.m_PortCollection.push_back(new PortInfo(Port(L"ttyUSB" + std::to_wstring(i))));
          }
          VexloBrowse::WriteMessage(socket, next);
        }
      }
    } catch (const std::exception&) {  // the client left
    }
  }

  Script m_Script;
  // Has to stay above m_Acceptor, which is constructed from it.
  asio::io_context m_Io;
  tcp::acceptor m_Acceptor;
  // Set by the server thread and read by the destructor on the test's thread, hence atomic.
  std::atomic<bool> m_Accepted{false};
  std::vector<std::wstring> m_Requests;
  std::thread m_Thread;
};

// The ten seconds bound each wait; the timeout test shortens replyTimeout for itself.
VexloBrowse::ClientOptions On(unsigned short port) {
  VexloBrowse::ClientOptions options;
  options.host = "127.0.0.1";
  options.port = port;
  options.connectTimeout = std::chrono::seconds(10);
  options.replyTimeout = std::chrono::seconds(10);
  return options;
}

// Names only, in the order the server read them; the identifiers inside the requests are not
// compared.
const std::vector<std::wstring> kWholeExchange = {L"ServiceCreateIn", L"SessionOpenIn",
                                                  L"StartBrowseIn",   L"StopBrowseIn",
                                                  L"CloseIn",         L"CloseIn"};

TEST(Client, BrowseRunsTheWholeExchangeAndGivesTheFirstResponse) {
  TestServer server({});
  VexloBrowse::Client client(On(server.port()));
  const std::vector<PortInfo> ports = client.Browse();
  ASSERT_EQ(ports.size(), 1u);
  EXPECT_EQ(NameOf(ports[0]), L"ttyUSB0");
  // The client object still exists here, so this returns only because Browse itself ended the
  // connection.
  EXPECT_EQ(server.requests(), kWholeExchange);
}

TEST(Client, WatchStopsWhenTheCallbackReturnsFalse) {
  // Three pushes after the first response make four, with 1, 2, 3 and 4 ports.
  TestServer server({3, false, false});
  VexloBrowse::Client client(On(server.port()));
  std::vector<std::size_t> sizes;
  client.Watch([&sizes](const std::vector<PortInfo>& ports) {
    sizes.push_back(ports.size());
    // False on the third call, when sizes already holds three entries.
    return sizes.size() < 3;
  });
  EXPECT_EQ(sizes, (std::vector<std::size_t>{1, 2, 3}));
  // The fourth response, pushed before the stop was read, was passed over.
  EXPECT_EQ(server.requests(), kWholeExchange);
}

// The caller's exception has to come out of Watch unchanged, and the stop and both closes must
// still reach the server.
TEST(Client, WatchStopsAndClosesWhenTheCallbackThrows) {
  TestServer server({2, false, false});
  VexloBrowse::Client client(On(server.port()));
  int calls = 0;
  EXPECT_THROW(client.Watch([&calls](const std::vector<PortInfo>&) -> bool {
    if (++calls == 2) throw std::logic_error("the caller's own");
    return true;
  }),
               std::logic_error);
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(server.requests(), kWholeExchange);
}

// Without pushes the callback runs once and asks for more, so only Interrupt, called from another
// thread, can end the watch. It may come before or after Watch waits again. A second callback
// would assign to a thread not yet joined, which ends the process.
TEST(Client, InterruptEndsAWatchThatWaits) {
  TestServer server({});
  VexloBrowse::Client client(On(server.port()));
  std::thread interrupter;
  client.Watch([&](const std::vector<PortInfo>&) {
    interrupter = std::thread([&client] { client.Interrupt(); });
    return true;
  });
  interrupter.join();
  EXPECT_EQ(server.requests(), kWholeExchange);
}

TEST(Client, ARefusalIsAStatusErrorAndWhatWasOpenIsClosed) {
  TestServer server({0, true, false});
  VexloBrowse::Client client(On(server.port()));
  try {
    client.Browse();
    FAIL() << "no error";
  } catch (const VexloBrowse::Error& error) {
    EXPECT_EQ(error.kind(), VexloBrowse::Error::Kind::Status);
    EXPECT_EQ(error.address(), "127.0.0.1:" + std::to_string(server.port()));
    EXPECT_EQ(error.request(), "StartBrowseIn");
    EXPECT_EQ(error.statusCode(), 4u);
    EXPECT_EQ(error.statusText(), "too many open: at most 64");
    EXPECT_STREQ(error.what(),
                 "the server answered StartBrowseIn with status 4: too many open: at most 64");
  }
  // No StopBrowseIn, as no browse was started; the session and service opened before the refusal
  // are still closed.
  EXPECT_EQ(server.requests(),
            (std::vector<std::wstring>{L"ServiceCreateIn", L"SessionOpenIn", L"StartBrowseIn",
                                       L"CloseIn", L"CloseIn"}));
}

TEST(Client, ASilentServerIsATimeoutOfTheRequest) {
  TestServer server({0, false, true});
  VexloBrowse::ClientOptions options = On(server.port());
  // Short enough to keep the test quick, and the same 200 the error text has to name.
  options.replyTimeout = std::chrono::milliseconds(200);
  VexloBrowse::Client client(options);
  try {
    client.Browse();
    FAIL() << "no error";
  } catch (const VexloBrowse::Error& error) {
    EXPECT_EQ(error.kind(), VexloBrowse::Error::Kind::Timeout);
    // The first request of the exchange already goes unanswered, so it is the one named.
    EXPECT_EQ(error.request(), "ServiceCreateIn");
    EXPECT_EQ(std::string(error.what()),
              error.address() + " sent no reply to ServiceCreateIn within 200 ms");
  }
}

TEST(Client, NoServerIsAConnectError) {
  unsigned short port = 0;
  {
    // Borrows a port the system found free, then gives it up at the end of the block, so that
    // nothing listens there when the client tries.
    TestServer closed({});
    port = closed.port();
  }
  VexloBrowse::Client client(On(port));
  try {
    client.Browse();
    FAIL() << "no error";
  } catch (const VexloBrowse::Error& error) {
    EXPECT_EQ(error.kind(), VexloBrowse::Error::Kind::Connect);
    EXPECT_EQ(error.address(), "127.0.0.1:" + std::to_string(port));
    // Empty because the connection failed before any request was sent.
    EXPECT_EQ(error.request(), "");
    EXPECT_EQ(std::string(error.what()),
              "cannot connect to " + error.address() + ": connection refused");
  }
}

}  // namespace
