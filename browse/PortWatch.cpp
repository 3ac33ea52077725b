#include "PortWatch.h"

#include <algorithm>
#include <map>
#include <utility>

#include "service_model/internal/Utf8.h"

namespace VexloBrowse {

namespace {

// One enumeration, in the order the records have: lists compare alike whatever order the
// system's folders were read in.
PortList Enumerate(const PortWatch::Find& find) {
  std::vector<SerialPort> ports = find();
  SortPorts(ports);
  return std::make_shared<const std::vector<SerialPort>>(std::move(ports));
}

// A device that keeps sending events must not hold every update back: after this many settle
// times since the first notice the ports are enumerated even while notices still come.
constexpr int kMostSettles = 10;

std::string LogText(const std::wstring& text) {
  std::string out;
  // Quoted: a name from the system stays on its line of the log.
  ServiceModel::Internal::AppendUtf8(out, text, ServiceModel::Internal::Utf8Mode::Quoted);
  return out;
}

}  // namespace

std::string DescribeChange(const std::vector<SerialPort>& before,
                           const std::vector<SerialPort>& after) {
  std::map<std::wstring, const SerialPort*> old;
  for (const SerialPort& port : before) old.emplace(port.name, &port);
  std::map<std::wstring, const SerialPort*> now;
  for (const SerialPort& port : after) now.emplace(port.name, &port);
  std::string added, removed, changed;
  for (const SerialPort& port : after) {
    auto found = old.find(port.name);
    if (found == old.end()) {
      added += " +" + LogText(port.name);
    } else if (*found->second != port) {
      changed += " ~" + LogText(port.name);
    }
  }
  for (const SerialPort& port : before) {
    if (now.count(port.name) == 0) removed += " -" + LogText(port.name);
  }
  std::string all = added + removed + changed;
  return all.empty() ? all : all.substr(1);
}

bool UeventConcernsPorts(std::string_view message) {
  std::size_t start = message.find('\0');  // past ACTION@DEVPATH
  while (start != std::string_view::npos && start + 1 < message.size()) {
    const std::size_t end = message.find('\0', start + 1);
    const std::string_view field = message.substr(
        start + 1, (end == std::string_view::npos ? message.size() : end) - start - 1);
    if (field == "SUBSYSTEM=tty" || field == "SUBSYSTEM=usb" || field == "SUBSYSTEM=usb-serial") {
      return true;
    }
    start = end;
  }
  return false;
}

PortWatch::PortWatch(asio::io_context& io, WatchSettings settings, Find find, Tell tell, Say say)
    : m_Settings(std::move(settings)),
      m_Find(std::move(find)),
      m_Tell(std::move(tell)),
      m_Say(std::move(say)),
      m_Io(io),
      m_SettleTimer(io),
      m_RescanTimer(io) {}

PortWatch::~PortWatch() { Stop(); }

std::string PortWatch::Start() {
  m_Current = Enumerate(m_Find);
  m_Told = m_Current;
  m_Notices = OpenChangeNotices(m_Io, m_Settings, [this] { Notice(); });
  std::string how = m_Notices->Describe();
  const auto rescan = m_Settings.rescan.count();
  how += (how.empty() ? "" : ", ") +
         (rescan == 0 ? std::string("no rescan") : "rescan every " + std::to_string(rescan) + " s");
  Rescan();
  return "watching: " + how;
}

void PortWatch::Stop() {
  if (m_Stopped) return;
  m_Stopped = true;
  if (m_Notices) m_Notices->Close();
  m_SettleTimer.cancel();
  m_RescanTimer.cancel();
}

PortList PortWatch::Fresh() {
  PortList found = Enumerate(m_Find);
  if (!m_Current || *found != *m_Current) {
    m_Current = std::move(found);
    Notice();
  }
  return m_Current;
}

void PortWatch::Notice() {
  if (m_Stopped) return;
  const auto now = std::chrono::steady_clock::now();
  if (!m_Settling) {
    m_Settling = true;
    m_FirstNotice = now;
  }
  m_SettleTimer.expires_at(
      std::min(now + m_Settings.settle, m_FirstNotice + kMostSettles * m_Settings.settle));
  m_SettleTimer.async_wait([this](std::error_code error) {
    if (!error) Settled();  // a later notice cancels this wait and arms another
  });
}

void PortWatch::Settled() {
  m_Settling = false;
  PortList found = Enumerate(m_Find);
  if (*found != *m_Current) m_Current = std::move(found);
  if (m_Current == m_Told) return;  // a rescan that finds what the last one found sends nothing
  const std::string change = DescribeChange(*m_Told, *m_Current);
  m_Told = m_Current;
  const std::size_t told = m_Tell(m_Current);
  if (change.empty() && told == 0) return;
  m_Say("ports changed: " + (change.empty() ? std::string("back as they were") : change) + ", " +
        std::to_string(told) + (told == 1 ? " browse" : " browses") + " told");
}

void PortWatch::Rescan() {
  if (m_Settings.rescan.count() == 0 || m_Stopped) return;
  m_RescanTimer.expires_after(m_Settings.rescan);
  m_RescanTimer.async_wait([this](std::error_code error) {
    if (error) return;
    Notice();
    Rescan();
  });
}

}  // namespace VexloBrowse
