/*
 * Tracks which port list each open browse still has to be sent. Follow aligns the map with the
 * open browses, Offer marks those whose ports differ, and Next hands the marked ones out one by
 * one. m_Waiting equals the number of non-null unsent lists, so each step that sets or drops one
 * adjusts it.
 */
#include "BrowseUpdates.h"

namespace VexloBrowse {

bool SamePorts(const PortList& a, const PortList& b) { return a == b || (a && b && *a == *b); }

void BrowseUpdates::Follow(const std::vector<BrowseKey>& open, const PortList& current) {
  auto have = m_Browses.begin();
  // Needs `open` in ascending key order. Holding 1 and 3 with 2 and 3 open erases 1, inserts 2 and
  // keeps 3 with its lists.
  for (const BrowseKey& key : open) {  // both in order: one pass
    while (have != m_Browses.end() && have->first < key) {
      if (have->second.unsent) --m_Waiting;
      have = m_Browses.erase(have);
    }
    if (have != m_Browses.end() && have->first == key) {
      ++have;
    } else {
      m_Browses.emplace_hint(have, key, Browse{current, nullptr});
    }
  }
  while (have != m_Browses.end()) {
    if (have->second.unsent) --m_Waiting;
    have = m_Browses.erase(have);
  }
}

std::size_t BrowseUpdates::Offer(const PortList& ports) {
  for (auto& entry : m_Browses) {
    Browse& browse = entry.second;
    if (browse.unsent) {
      if (browse.unsent == ports) continue;
      browse.unsent.reset();
      --m_Waiting;
      ++m_Replaced;
    }
    if (SamePorts(browse.sent, ports)) continue;  // changed and changed back before it was sent
    browse.unsent = ports;
    ++m_Waiting;
  }
  return m_Waiting;
}

bool BrowseUpdates::Next(BrowseKey& key, PortList& ports) {
  if (m_Waiting == 0) return false;
  for (auto& entry : m_Browses) {
    if (!entry.second.unsent) continue;
    key = entry.first;
    ports = std::move(entry.second.unsent);
    entry.second.unsent.reset();
    entry.second.sent = ports;
    --m_Waiting;
    return true;
  }
  return false;
}

}  // namespace VexloBrowse
