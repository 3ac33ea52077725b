// The request handling of vexlo-browsed, without sockets: the identifiers it issues, the
// replies and codes of each request, and its refusal to act on identifiers it did not issue
// on the connection.
#include <memory>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "RequestHandler.h"

namespace {

using namespace VexloBrowse;
using ServiceModel::DataTypes::AnyType;
using ServiceModel::DataTypes::ScalarType;
using ServiceModel::DataTypes::ServiceType;

PortRecords TwoPorts() {
  PortRecords ports;
  for (const wchar_t* name : {L"ttyS0", L"ttyUSB0"}) {
    ports.push_back(std::make_unique<BrowseService::PortInfo>());
    ports.back()->m_PropertyBag[L"PortName"] = AnyType(new ScalarType<std::wstring>(name, L""));
  }
  return ports;
}

Replies Send(RequestHandler& handler, ServiceModel::StubProxy::UserParameters& request) {
  std::unique_ptr<ServiceType> tree(request.StoreTo(nullptr));
  return handler.Handle(ServiceModel::DataTypes::EncodeBinary(*tree));
}

// A copy of the one reply, of class Reply.
template <typename Reply>
Reply Only(const Replies& replies) {
  EXPECT_EQ(replies.size(), 1u);
  auto* reply = dynamic_cast<const Reply*>(replies.at(0).get());
  if (reply == nullptr) throw std::logic_error("a reply of another class");
  return *reply;
}

unsigned int StatusOf(const Replies& replies) {
  const auto* reply = replies.at(0).get();
  if (auto* server = dynamic_cast<const BrowseService::ServerStatusOut*>(reply)) {
    return server->m_StatusCode;
  }
  if (auto* session = dynamic_cast<const BrowseService::SessionStatusOut*>(reply)) {
    return session->m_StatusCode;
  }
  return dynamic_cast<const BrowseService::BrowseStatusOut&>(*reply).m_StatusCode;
}

template <typename Request>
Request Make(unsigned int service, unsigned int session = 0, unsigned int browse = 0) {
  Request request;
  request.m_ServiceId = service;
  if constexpr (!std::is_same_v<Request, BrowseService::ServiceCreateIn>) {
    request.m_SessionId = session;
  }
  if constexpr (std::is_same_v<Request, BrowseService::StartBrowseIn> ||
                std::is_same_v<Request, BrowseService::StopBrowseIn> ||
                std::is_same_v<Request, BrowseService::CloseIn>) {
    request.m_BrowseId = browse;
  }
  return request;
}

class RequestHandlerTest : public ::testing::Test {
 protected:
  // Service 1 with session 1 and browse 1 open, as the client's exchange leaves them.
  void OpenOne() {
    auto create = Make<BrowseService::ServiceCreateIn>(0);
    ASSERT_EQ(StatusOf(Send(handler, create)), kOk);
    auto open = Make<BrowseService::SessionOpenIn>(1);
    ASSERT_EQ(StatusOf(Send(handler, open)), kOk);
    auto start = Make<BrowseService::StartBrowseIn>(1, 1);
    ASSERT_EQ(StatusOf(Send(handler, start)), kOk);
  }

  RequestHandler handler{TwoPorts};
};

TEST_F(RequestHandlerTest, AnExchangeIssuesIdentifiersAndAnswersEachRequest) {
  auto create = Make<BrowseService::ServiceCreateIn>(77);  // the client's own is ignored
  const auto& server = Only<BrowseService::ServerStatusOut>(Send(handler, create));
  EXPECT_EQ(server.m_ServiceId, 1u);
  EXPECT_EQ(server.m_StatusCode, kOk);
  EXPECT_EQ(server.m_ServerStatus, L"created");

  auto open = Make<BrowseService::SessionOpenIn>(1, 77);
  const auto& session = Only<BrowseService::SessionStatusOut>(Send(handler, open));
  EXPECT_EQ(session.m_ServiceId, 1u);
  EXPECT_EQ(session.m_SessionId, 1u);
  EXPECT_EQ(session.m_StatusCode, kOk);

  auto start = Make<BrowseService::StartBrowseIn>(1, 1, 77);
  const Replies started = Send(handler, start);
  ASSERT_EQ(started.size(), 2u);
  const auto& status = dynamic_cast<const BrowseService::BrowseStatusOut&>(*started[0]);
  EXPECT_EQ(status.m_BrowseId, 1u);
  EXPECT_EQ(status.m_StatusCode, kOk);
  const auto& response = dynamic_cast<const BrowseService::BrowseResponseOut&>(*started[1]);
  EXPECT_EQ(response.m_ServiceId, 1u);
  EXPECT_EQ(response.m_SessionId, 1u);
  EXPECT_EQ(response.m_BrowseId, 1u);
  EXPECT_EQ(response.m_PortCollection.size(), 2u);

  // A second browse gets the next identifier; both are stopped, each once.
  EXPECT_EQ(
      dynamic_cast<const BrowseService::BrowseStatusOut&>(*Send(handler, start)[0]).m_BrowseId, 2u);
  for (unsigned int browse : {1u, 2u}) {
    auto stop = Make<BrowseService::StopBrowseIn>(1, 1, browse);
    const auto& stopped = Only<BrowseService::BrowseStatusOut>(Send(handler, stop));
    EXPECT_EQ(stopped.m_StatusCode, kOk);
    EXPECT_EQ(stopped.m_BrowseStatus, L"stopped");
    EXPECT_EQ(StatusOf(Send(handler, stop)), kUnknownBrowse);
  }

  auto close = Make<BrowseService::CloseIn>(1, 1);
  const auto& closed = Only<BrowseService::SessionStatusOut>(Send(handler, close));
  EXPECT_EQ(closed.m_StatusCode, kOk);
  EXPECT_EQ(closed.m_SessionStatus, L"closed");
  // The closed session is gone; the service stays and opens the next session.
  EXPECT_EQ(StatusOf(Send(handler, close)), kUnknownSession);
  EXPECT_EQ(StatusOf(Send(handler, start)), kUnknownSession);
  EXPECT_EQ(Only<BrowseService::SessionStatusOut>(Send(handler, open)).m_SessionId, 2u);
}

// Every request that names an identifier not issued gets one status reply with the code of
// the first unknown one and the identifiers as sent, and changes nothing.
TEST_F(RequestHandlerTest, UnknownIdentifiersGetAnErrorStatusAndChangeNothing) {
  OpenOne();
  auto other = Make<BrowseService::ServiceCreateIn>(0);  // service 2, without sessions
  ASSERT_EQ(StatusOf(Send(handler, other)), kOk);

  struct Case {
    const char* what;
    std::unique_ptr<ServiceModel::StubProxy::UserParameters> request;
    unsigned int code;
  };
  auto make = [](auto request) { return std::make_unique<decltype(request)>(request); };
  Case cases[] = {
      {"open in a service never issued", make(Make<BrowseService::SessionOpenIn>(3)),
       kUnknownService},
      {"start in service 0", make(Make<BrowseService::StartBrowseIn>(0, 1)), kUnknownService},
      {"start in a session never issued", make(Make<BrowseService::StartBrowseIn>(1, 2)),
       kUnknownSession},
      {"start in another service's session", make(Make<BrowseService::StartBrowseIn>(2, 1)),
       kUnknownSession},
      {"stop a browse never issued", make(Make<BrowseService::StopBrowseIn>(1, 1, 2)),
       kUnknownBrowse},
      {"stop in another service", make(Make<BrowseService::StopBrowseIn>(2, 1, 1)),
       kUnknownSession},
      {"close a service never issued", make(Make<BrowseService::CloseIn>(9, 1)), kUnknownService},
      {"close naming a browse never issued", make(Make<BrowseService::CloseIn>(1, 1, 5)),
       kUnknownBrowse},
      {"close service 0", make(Make<BrowseService::CloseIn>(0)), kUnknownService},
      {"close a browse of session 0", make(Make<BrowseService::CloseIn>(1, 0, 1)), kUnknownSession},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Replies replies = Send(handler, *c.request);
    ASSERT_EQ(replies.size(), 1u);  // no BrowseResponseOut for a browse not started
    EXPECT_EQ(StatusOf(replies), c.code);
  }
  const auto& echoed =
      Only<BrowseService::BrowseStatusOut>(Send(handler, *cases[4].request));  // stop 1/1/2
  EXPECT_EQ(echoed.m_ServiceId, 1u);
  EXPECT_EQ(echoed.m_SessionId, 1u);
  EXPECT_EQ(echoed.m_BrowseId, 2u);
  EXPECT_EQ(echoed.m_BrowseStatus, L"unknown browse 2");

  // Browse 1 of session 1 is still open: none of the above touched it.
  auto stop = Make<BrowseService::StopBrowseIn>(1, 1, 1);
  EXPECT_EQ(StatusOf(Send(handler, stop)), kOk);
}

TEST_F(RequestHandlerTest, IdentifiersOfAnotherConnectionAreUnknown) {
  OpenOne();
  RequestHandler otherConnection(TwoPorts);
  auto start = Make<BrowseService::StartBrowseIn>(1, 1);
  EXPECT_EQ(StatusOf(Send(otherConnection, start)), kUnknownService);
  auto close = Make<BrowseService::CloseIn>(1, 1, 1);
  EXPECT_EQ(StatusOf(Send(otherConnection, close)), kUnknownService);
  EXPECT_EQ(StatusOf(Send(handler, close)), kOk);  // the closing browse is the session's own
}

// One connection holds at most kMaxOpen services, sessions and browses; closing frees them.
TEST_F(RequestHandlerTest, AConnectionHoldsABoundedNumberOfIdentifiers) {
  OpenOne();  // three open
  auto start = Make<BrowseService::StartBrowseIn>(1, 1);
  for (std::size_t open = 3; open < RequestHandler::kMaxOpen; ++open) {
    ASSERT_EQ(StatusOf(Send(handler, start)), kOk) << open;
  }
  const Replies refused = Send(handler, start);
  ASSERT_EQ(refused.size(), 1u);
  EXPECT_EQ(StatusOf(refused), kTooMany);
  auto create = Make<BrowseService::ServiceCreateIn>(0);
  EXPECT_EQ(StatusOf(Send(handler, create)), kTooMany);
  auto open = Make<BrowseService::SessionOpenIn>(1);
  EXPECT_EQ(StatusOf(Send(handler, open)), kTooMany);

  auto stop = Make<BrowseService::StopBrowseIn>(1, 1, 1);
  ASSERT_EQ(StatusOf(Send(handler, stop)), kOk);
  EXPECT_EQ(StatusOf(Send(handler, start)), kOk);
  auto close = Make<BrowseService::CloseIn>(1, 1);
  ASSERT_EQ(StatusOf(Send(handler, close)), kOk);  // the session and its 62 browses
  EXPECT_EQ(StatusOf(Send(handler, create)), kOk);
  EXPECT_EQ(StatusOf(Send(handler, open)), kOk);
}

// CloseIn with session and browse 0 closes the service and all under it, so that one
// connection can go on creating services; no identifier is issued twice.
TEST_F(RequestHandlerTest, ClosingAServiceReleasesItAndAllUnderIt) {
  OpenOne();
  auto open = Make<BrowseService::SessionOpenIn>(1);
  ASSERT_EQ(StatusOf(Send(handler, open)), kOk);  // session 2, without browses
  auto closeService = Make<BrowseService::CloseIn>(1);
  const auto& closed = Only<BrowseService::SessionStatusOut>(Send(handler, closeService));
  EXPECT_EQ(closed.m_ServiceId, 1u);
  EXPECT_EQ(closed.m_SessionId, 0u);
  EXPECT_EQ(closed.m_StatusCode, kOk);
  EXPECT_EQ(closed.m_SessionStatus, L"closed");
  EXPECT_EQ(StatusOf(Send(handler, closeService)), kUnknownService);
  auto stop = Make<BrowseService::StopBrowseIn>(1, 1, 1);
  EXPECT_EQ(StatusOf(Send(handler, stop)), kUnknownService);

  // Many more exchanges than kMaxOpen, each left open but for its service's close.
  for (unsigned int round = 2; round < 3 * RequestHandler::kMaxOpen; ++round) {
    SCOPED_TRACE(round);
    auto create = Make<BrowseService::ServiceCreateIn>(0);
    const auto service = Only<BrowseService::ServerStatusOut>(Send(handler, create));
    ASSERT_EQ(service.m_StatusCode, kOk);
    EXPECT_EQ(service.m_ServiceId, round);
    auto openIn = Make<BrowseService::SessionOpenIn>(round);
    const auto session = Only<BrowseService::SessionStatusOut>(Send(handler, openIn));
    ASSERT_EQ(session.m_StatusCode, kOk);
    EXPECT_EQ(session.m_SessionId, round + 1);  // sessions 1 and 2 went to service 1
    auto start = Make<BrowseService::StartBrowseIn>(round, round + 1);
    const Replies started = Send(handler, start);
    ASSERT_EQ(StatusOf(started), kOk);
    EXPECT_EQ(dynamic_cast<const BrowseService::BrowseStatusOut&>(*started[0]).m_BrowseId, round);
    auto close = Make<BrowseService::CloseIn>(round);
    ASSERT_EQ(StatusOf(Send(handler, close)), kOk);
  }
}

TEST_F(RequestHandlerTest, ATreeThatIsNoRequestIsRefused) {
  BrowseService::ServerStatusOut reply;  // a reply, not a request
  EXPECT_THROW(Send(handler, reply), std::invalid_argument);
  // The name of a request on a tree of another shape.
  BrowseService::CloseIn close;
  std::unique_ptr<ServiceType> tree(close.StoreTo(L"StartBrowseIn"));
  EXPECT_THROW(handler.Handle(ServiceModel::DataTypes::EncodeBinary(*tree)),
               ServiceModel::ServiceException);
  EXPECT_THROW(handler.Handle("not a tree"), ServiceModel::ServiceException);
}

}  // namespace
