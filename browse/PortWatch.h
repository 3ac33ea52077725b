// How vexlo-browsed notices that the machine's ports changed. The system's notices (the
// kernel's device events and inotify on Linux, the SERIALCOMM key on Windows) and a periodic
// rescan only say "look again": after one, the watch waits until none has come for the settle
// time, enumerates the ports once and, when they differ from what it last told, hands the new
// list to every open browse of every connection.
#ifndef VEXLOCOMMON_BROWSE_PORT_WATCH_H_
#define VEXLOCOMMON_BROWSE_PORT_WATCH_H_

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <asio.hpp>

#include "BrowseUpdates.h"
#include "SerialPorts.h"

namespace VexloBrowse {

struct WatchSettings {
  std::chrono::milliseconds settle{250};
  std::chrono::seconds rescan{5};  // 0: never
  // Linux: the roots the ports are read from; inotify watches them where they are not the
  // system's own (whose events the kernel's device events already bring).
  std::string sysfsRoot = "/sys";
  std::string devRoot = "/dev";
};

// The system's own notices of a change; each calls `notice` for anything that may have
// changed the ports. Made by PortWatchLinux.cpp or PortWatchWindows.cpp.
class ChangeNotices {
 public:
  virtual ~ChangeNotices() = default;
  // What is watched, for the log ("kernel device events", ...); empty for nothing.
  virtual std::string Describe() const = 0;
  virtual void Close() = 0;
};
std::unique_ptr<ChangeNotices> OpenChangeNotices(asio::io_context& io,
                                                 const WatchSettings& settings,
                                                 std::function<void()> notice);

class PortWatch {
 public:
  using Find = std::function<std::vector<SerialPort>()>;
  // Hands a new list to every open browse; returns how many browses were told.
  using Tell = std::function<std::size_t(const PortList&)>;
  // Told in lines such as "ports changed: +ttyUSB1 -ttyACM0, 3 browses told".
  using Say = std::function<void(std::string)>;

  PortWatch(asio::io_context& io, WatchSettings settings, Find find, Tell tell, Say say);
  ~PortWatch();

  // Opens the system's notices and starts the rescan; the log's line on how changes are
  // noticed.
  std::string Start();
  void Stop();

  // The ports now, enumerated at once, for a browse that starts: a change it finds is told to
  // the other browses after the settle time.
  PortList Fresh();
  // The list the latest enumeration found.
  const PortList& Current() const { return m_Current; }

  // Something may have changed: enumerate once the settle time has passed without another.
  void Notice();

 private:
  void Settled();
  void Rescan();

  const WatchSettings m_Settings;
  Find m_Find;
  Tell m_Tell;
  Say m_Say;
  asio::io_context& m_Io;
  asio::steady_timer m_SettleTimer;
  asio::steady_timer m_RescanTimer;
  std::unique_ptr<ChangeNotices> m_Notices;
  PortList m_Current;
  PortList m_Told;  // the list every browse was last told, or started with
  bool m_Settling = false;
  std::chrono::steady_clock::time_point m_FirstNotice;
  bool m_Stopped = false;
};

// The change from `before` to `after` by port name, for the log: "+ttyUSB1 -ttyACM0 ~ttyS0"
// (added, removed, with properties changed); empty when none.
std::string DescribeChange(const std::vector<SerialPort>& before,
                           const std::vector<SerialPort>& after);

// True for a kernel device event (ACTION@DEVPATH, then KEY=VALUE fields, each ended by a
// NUL) of the tty, usb or usb-serial subsystem.
bool UeventConcernsPorts(std::string_view message);

}  // namespace VexloBrowse

#endif  // VEXLOCOMMON_BROWSE_PORT_WATCH_H_
