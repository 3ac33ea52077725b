/*
 * Keeps one connection's tree of services, their sessions and their browses, and turns a binary
 * request into status replies. Handle picks a method by the root's name; that method decodes the
 * bytes, looks up the identifiers with FindService or FindSession, changes the tree and builds the
 * answer. Unknown identifiers and reached limits come back as status codes, while a request that
 * cannot be recognised or decoded throws. m_Open has to equal the number of services, sessions and
 * browses in the tree, so code that adds or removes one must adjust it too.
 */
#include "RequestHandler.h"

#include <limits>
#include <stdexcept>
#include <string>
#include <utility>

#include <VexloWire.h>

#include "Frame.h"

namespace VexloBrowse {

namespace {

// One more increment would wrap to 0, which Close reads as "none named"; Full refuses before that.
constexpr unsigned int kLastId = std::numeric_limits<unsigned int>::max();

std::wstring Unknown(const wchar_t* what, unsigned int id) {
  return L"unknown " + std::wstring(what) + L" " + std::to_wstring(id);
}

// The text of a status reply that is no success.
std::wstring ErrorText(unsigned int code, unsigned int service, unsigned int session,
                       unsigned int browse) {
  // `browse` is used for kUnknownBrowse alone, so callers that cannot meet that code pass 0. The
  // default stands for kTooMany; a new status code needs its own case or it would be reported as
  // the limit.
  switch (code) {
    case kUnknownService:
      return Unknown(L"service", service);
    case kUnknownSession:
      return Unknown(L"session", session);
    case kUnknownBrowse:
      return Unknown(L"browse", browse);
    default:
      return L"too many open: at most " + std::to_wstring(RequestHandler::kMaxOpen);
  }
}

// The handlers call this before they touch the tree, so a request that fails to decode throws with
// nothing changed.
template <typename Message>
Message Read(std::string_view request) {
  Message message;
  DecodeBinary(request, message, FrameLimits());
  return message;
}

// Built with push_back because an initializer list would have to copy the unique_ptr.
template <typename Message>
Replies One(std::unique_ptr<Message> reply) {
  Replies replies;
  replies.push_back(std::move(reply));
  return replies;
}

// On refusal the callers pass the identifiers the client sent, so that it can match the reply to
// its request; after an open, `session` is the one issued.
std::unique_ptr<BrowseService::SessionStatusOut> SessionStatus(unsigned int service,
                                                               unsigned int session,
                                                               unsigned int code,
                                                               std::wstring text) {
  auto reply = std::make_unique<BrowseService::SessionStatusOut>();
  reply->m_ServiceId = service;
  reply->m_SessionId = session;
  reply->m_StatusCode = code;
  reply->m_SessionStatus = std::move(text);
  return reply;
}

std::unique_ptr<BrowseService::BrowseStatusOut> BrowseStatus(unsigned int service,
                                                             unsigned int session,
                                                             unsigned int browse, unsigned int code,
                                                             std::wstring text) {
  auto reply = std::make_unique<BrowseService::BrowseStatusOut>();
  reply->m_ServiceId = service;
  reply->m_SessionId = session;
  reply->m_BrowseId = browse;
  reply->m_StatusCode = code;
  reply->m_BrowseStatus = std::move(text);
  return reply;
}

}  // namespace

std::unique_ptr<BrowseService::BrowseResponseOut> BrowseResponse(const BrowseKey& key,
                                                                 PortRecords ports) {
  auto response = std::make_unique<BrowseService::BrowseResponseOut>();
  for (std::unique_ptr<BrowseService::PortInfo>& port : ports) {
    response->m_PortCollection.push_back(port.get());  // if this throws, `port` still owns it
    // Without this, `ports` would delete the record on return and leave the response pointing at
    // freed memory.
    port.release();
  }
  response->m_ServiceId = key.service;
  response->m_SessionId = key.session;
  response->m_BrowseId = key.browse;
  return response;
}

// The nested maps and sets iterate in ascending order, so the result is already sorted as
// BrowseKey::operator< sorts.
std::vector<BrowseKey> RequestHandler::OpenBrowses() const {
  std::vector<BrowseKey> open;
  for (const auto& service : m_Services) {
    for (const auto& session : service.second) {
      for (unsigned int browse : session.second)
        open.push_back({service.first, session.first, browse});
    }
  }
  return open;
}

RequestHandler::RequestHandler(std::function<PortRecords()> findPorts)
    : m_FindPorts(std::move(findPorts)) {}

// The name only selects the method, which decodes `request` again from its start.
Replies RequestHandler::Handle(std::string_view request) {
  const std::wstring name = ServiceModel::DataTypes::PeekRootName(request);
  if (name == BrowseService::ServiceCreateIn::m_TypeName) return CreateService(request);
  if (name == BrowseService::SessionOpenIn::m_TypeName) return OpenSession(request);
  if (name == BrowseService::StartBrowseIn::m_TypeName) return StartBrowse(request);
  if (name == BrowseService::StopBrowseIn::m_TypeName) return StopBrowse(request);
  if (name == BrowseService::CloseIn::m_TypeName) return Close(request);
  throw std::invalid_argument("a tree that names no request");
}

// Closing lowers m_Open but never a counter, so a spent counter refuses for the rest of the
// connection, and one spent counter blocks all three kinds. With 1 service, 1 session and 62
// browses open, m_Open is 64 and the next identifier is refused.
bool RequestHandler::Full() const {
  // A counter at its last value would issue an identifier again.
  return m_Open >= kMaxOpen || m_LastService == kLastId || m_LastSession == kLastId ||
         m_LastBrowse == kLastId;
}

// `code` is written only on failure, so callers must set it to kOk first.
RequestHandler::Sessions* RequestHandler::FindService(unsigned int service, unsigned int& code) {
  auto found = m_Services.find(service);
  if (found != m_Services.end()) return &found->second;
  code = kUnknownService;
  return nullptr;
}

RequestHandler::Browses* RequestHandler::FindSession(unsigned int service, unsigned int session,
                                                     unsigned int& code) {
  // An unknown service is reported as such, before the session is looked at.
  Sessions* sessions = FindService(service, code);
  if (sessions == nullptr) return nullptr;
  auto found = sessions->find(session);
  if (found != sessions->end()) return &found->second;
  code = kUnknownSession;
  return nullptr;
}

// The identifier the client sends is ignored: the server issues one.
Replies RequestHandler::CreateService(std::string_view request) {
  // The result is dropped, but decoding still rejects bytes that are no such request before an
  // identifier is spent.
  Read<BrowseService::ServiceCreateIn>(request);
  auto reply = std::make_unique<BrowseService::ServerStatusOut>();
  if (Full()) {
    reply->m_StatusCode = kTooMany;
    reply->m_ServerStatus = ErrorText(kTooMany, 0, 0, 0);
  } else {
    // Incrementing first makes the first identifier 1 and keeps 0 free to mean none.
    reply->m_ServiceId = ++m_LastService;
    // Indexing the map is what creates the service, with no sessions yet.
    m_Services[reply->m_ServiceId];
    ++m_Open;
    reply->m_ServerStatus = L"created";
  }
  return One(std::move(reply));
}

Replies RequestHandler::OpenSession(std::string_view request) {
  const auto open = Read<BrowseService::SessionOpenIn>(request);
  unsigned int code = kOk;
  Sessions* sessions = FindService(open.m_ServiceId, code);
  // The null test keeps kUnknownService from being overwritten by kTooMany.
  if (sessions != nullptr && Full()) code = kTooMany;
  if (code != kOk) {
    return One(SessionStatus(open.m_ServiceId, open.m_SessionId, code,
                             ErrorText(code, open.m_ServiceId, open.m_SessionId, 0)));
  }
  const unsigned int session = ++m_LastSession;
  (*sessions)[session];
  ++m_Open;
  return One(SessionStatus(open.m_ServiceId, session, kOk, L"open"));
}

// A started browse answers at once with the ports found; it stays open until stopped.
Replies RequestHandler::StartBrowse(std::string_view request) {
  const auto start = Read<BrowseService::StartBrowseIn>(request);
  unsigned int code = kOk;
  Browses* browses = FindSession(start.m_ServiceId, start.m_SessionId, code);
  if (browses != nullptr && Full()) code = kTooMany;
  if (code != kOk) {
    return One(BrowseStatus(start.m_ServiceId, start.m_SessionId, start.m_BrowseId, code,
                            ErrorText(code, start.m_ServiceId, start.m_SessionId, 0)));
  }
  // Runs before any state changes: if the search throws, no identifier is used and nothing is
  // counted as open.
  PortRecords ports = m_FindPorts();
  const unsigned int browse = ++m_LastBrowse;
  // Built before the browse is recorded, so a throw here costs a skipped identifier but leaves no
  // open browse that the client never heard of.
  auto response = BrowseResponse({start.m_ServiceId, start.m_SessionId, browse}, std::move(ports));
  browses->insert(browse);
  ++m_Open;
  Replies replies =
      One(BrowseStatus(start.m_ServiceId, start.m_SessionId, browse, kOk, L"started"));
  // The status goes first, so the client learns the issued identifier before the ports that carry
  // it.
  replies.push_back(std::move(response));
  return replies;
}

Replies RequestHandler::StopBrowse(std::string_view request) {
  const auto stop = Read<BrowseService::StopBrowseIn>(request);
  unsigned int code = kOk;
  Browses* browses = FindSession(stop.m_ServiceId, stop.m_SessionId, code);
  // erase returns how many it removed, 0 or 1, so stopping the same browse twice gives
  // kUnknownBrowse the second time and m_Open drops once.
  if (browses != nullptr && browses->erase(stop.m_BrowseId) == 0) code = kUnknownBrowse;
  if (code == kOk) --m_Open;
  return One(BrowseStatus(
      stop.m_ServiceId, stop.m_SessionId, stop.m_BrowseId, code,
      code == kOk ? L"stopped"
                  : ErrorText(code, stop.m_ServiceId, stop.m_SessionId, stop.m_BrowseId)));
}

// Session and browse 0 close the service with everything still open in it; a session named
// closes with its browses, and a browse named must be one of them.
Replies RequestHandler::Close(std::string_view request) {
  const auto close = Read<BrowseService::CloseIn>(request);
  unsigned int code = kOk;
  // A browse named with session 0 does not come here: it falls to FindSession, which answers
  // kUnknownSession because 0 is never issued.
  if (close.m_SessionId == 0 && close.m_BrowseId == 0) {
    if (Sessions* sessions = FindService(close.m_ServiceId, code)) {
      // Counts must be taken before the erase destroys the sets. A service with two sessions of 3
      // and 0 browses takes off 4, then 1, then 1 for itself: 6.
      for (const auto& session : *sessions) m_Open -= 1 + session.second.size();
      --m_Open;
      m_Services.erase(close.m_ServiceId);
    }
  } else if (Browses* browses = FindSession(close.m_ServiceId, close.m_SessionId, code)) {
    if (close.m_BrowseId != 0 && browses->count(close.m_BrowseId) == 0) {
      code = kUnknownBrowse;
    } else {
      // Naming a browse does not narrow the close: the whole session goes, 1 for itself plus its
      // browses. `browses` dangles after the erase below.
      m_Open -= 1 + browses->size();
      m_Services[close.m_ServiceId].erase(close.m_SessionId);
    }
  }
  return One(SessionStatus(
      close.m_ServiceId, close.m_SessionId, code,
      code == kOk ? L"closed"
                  : ErrorText(code, close.m_ServiceId, close.m_SessionId, close.m_BrowseId)));
}

}  // namespace VexloBrowse
