// What one connection of vexlo-browsed owes its open browses: for each, the port list its last
// response held and at most one newer list not yet sent. A newer list replaces an unsent older
// one, so that a client that does not read costs one list per browse, however many changes
// come; the lists themselves are shared by every browse of every connection.
#ifndef VEXLOCOMMON_BROWSE_BROWSE_UPDATES_H_
#define VEXLOCOMMON_BROWSE_BROWSE_UPDATES_H_

#include <cstddef>
#include <map>
#include <memory>
#include <vector>

#include "RequestHandler.h"
#include "SerialPorts.h"

namespace VexloBrowse {

// The machine's ports as one enumeration found them; never changed once made.
using PortList = std::shared_ptr<const std::vector<SerialPort>>;

class BrowseUpdates {
 public:
  // Follows the browses open now (`open`, from the request handler): a new one has just been
  // answered with `current`; one no longer open is forgotten with its unsent list, so that
  // nothing follows its "stopped" or the close that ended it.
  void Follow(const std::vector<BrowseKey>& open, const PortList& current);

  // `ports` for every browse whose last response, or unsent list, holds other ports; the
  // number of browses that now have a list to send.
  std::size_t Offer(const PortList& ports);

  // The next browse with a list to send, and that list, which counts as sent from now on;
  // false when none waits.
  bool Next(BrowseKey& key, PortList& ports);

  bool AnyOpen() const { return !m_Browses.empty(); }
  // Browses with a list to send, and how many unsent lists newer ones replaced so far.
  std::size_t Waiting() const { return m_Waiting; }
  std::size_t Replaced() const { return m_Replaced; }

 private:
  struct Browse {
    PortList sent;
    PortList unsent;  // null when nothing waits
  };
  std::map<BrowseKey, Browse> m_Browses;
  std::size_t m_Waiting = 0;
  std::size_t m_Replaced = 0;
};

// True when `a` and `b` hold the same ports with the same properties.
bool SamePorts(const PortList& a, const PortList& b);

}  // namespace VexloBrowse

#endif  // VEXLOCOMMON_BROWSE_BROWSE_UPDATES_H_
