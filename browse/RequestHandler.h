// What vexlo-browsed does with one connection's requests: it issues service, session and
// browse identifiers, each kind counting up and never issuing one twice, answers each request
// with its status replies and acts only on identifiers it issued on this connection.
#ifndef VEXLOCOMMON_BROWSE_REQUEST_HANDLER_H_
#define VEXLOCOMMON_BROWSE_REQUEST_HANDLER_H_

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string_view>
#include <vector>

#include <VexloCommon.h>

namespace VexloBrowse {

// The status codes of the replies (m_StatusCode); the texts beside them say the same for people.
enum StatusCode : unsigned int {
  kOk = 0,
  kUnknownService = 1,  // the service identifier was not issued on this connection
  kUnknownSession = 2,  // nor the session identifier, within that service
  kUnknownBrowse = 3,   // nor the browse identifier, within that session (0 is none for CloseIn)
  kTooMany = 4,         // the connection holds kMaxOpen identifiers: close some first
};

using PortRecords = std::vector<std::unique_ptr<BrowseService::PortInfo>>;

// One open browse, by the identifiers its replies carry.
struct BrowseKey {
  unsigned int service = 0;
  unsigned int session = 0;
  unsigned int browse = 0;
  bool operator<(const BrowseKey& other) const {
    if (service != other.service) return service < other.service;
    if (session != other.session) return session < other.session;
    return browse < other.browse;
  }
  bool operator==(const BrowseKey& other) const {
    return service == other.service && session == other.session && browse == other.browse;
  }
};

// The BrowseResponseOut of `key` that holds `ports`.
std::unique_ptr<BrowseService::BrowseResponseOut> BrowseResponse(const BrowseKey& key,
                                                                 PortRecords ports);
using Replies = std::vector<std::unique_ptr<ServiceModel::StubProxy::UserParameters>>;

class RequestHandler {
 public:
  // Services, sessions and browses open at once on one connection.
  static constexpr std::size_t kMaxOpen = 64;

  // `findPorts` lists the machine's ports for each browse started.
  explicit RequestHandler(std::function<PortRecords()> findPorts);

  // The replies to `request`, the binary form of a request, told apart by its root's name
  // (PeekRootName) and read by the direct road. Throws std::invalid_argument for a root that
  // names no request, ServiceException for bytes that are no such request.
  Replies Handle(std::string_view request);

  // The browses open now, in order: started and neither stopped nor closed since.
  std::vector<BrowseKey> OpenBrowses() const;

 private:
  using Browses = std::set<unsigned int>;
  using Sessions = std::map<unsigned int, Browses>;

  Replies CreateService(std::string_view request);
  Replies OpenSession(std::string_view request);
  Replies StartBrowse(std::string_view request);
  Replies StopBrowse(std::string_view request);
  Replies Close(std::string_view request);

  // The sessions of `service`, or null with `code` set when it was not issued.
  Sessions* FindService(unsigned int service, unsigned int& code);
  // The browses of `session` of `service`, or null with `code` set.
  Browses* FindSession(unsigned int service, unsigned int session, unsigned int& code);
  // True when no further identifier may be issued.
  bool Full() const;

  std::function<PortRecords()> m_FindPorts;
  std::map<unsigned int, Sessions> m_Services;
  std::size_t m_Open = 0;
  unsigned int m_LastService = 0;
  unsigned int m_LastSession = 0;
  unsigned int m_LastBrowse = 0;
};

}  // namespace VexloBrowse

#endif  // VEXLOCOMMON_BROWSE_REQUEST_HANDLER_H_
