// The kernel's device events (a NETLINK_KOBJECT_UEVENT socket bound to the kernel's group; no
// udev daemon needed) and inotify on the tty class and the by-id folder of trees that are not
// the system's. Either only says "look again": the whole tree is walked after it, since
// inotify misses what is made inside a new folder before a watch could exist there.
#include <array>
#include <cerrno>
#include <cstring>
#include <utility>

#include <linux/netlink.h>
#include <sys/inotify.h>
#include <sys/socket.h>
#include <unistd.h>

#include "PortWatch.h"

namespace VexloBrowse {

namespace {

constexpr unsigned int kKernelGroup = 1;

class LinuxNotices : public ChangeNotices {
 public:
  LinuxNotices(asio::io_context& io, const WatchSettings& settings, std::function<void()> notice)
      : m_Events(io), m_Files(io), m_Notice(std::move(notice)) {
    OpenEvents();
    // The system's sysfs sends no inotify events, and its changes come as device events.
    std::vector<std::string> folders;
    if (settings.sysfsRoot != "/sys") folders.push_back(settings.sysfsRoot + "/class/tty");
    folders.push_back(settings.devRoot + "/serial/by-id");  // udev's links come after the event
    OpenFiles(folders);
  }

  std::string Describe() const override {
    std::string how = m_Events.is_open() ? "kernel device events"
                                         : "no kernel device events (" + m_EventsError + ")";
    if (!m_Watched.empty()) how += ", changes in " + m_Watched;
    return how;
  }

  void Close() override {
    std::error_code ignored;
    m_Events.close(ignored);
    m_Files.close(ignored);
  }

 private:
  void OpenEvents() {
    const int fd =
        socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, NETLINK_KOBJECT_UEVENT);
    sockaddr_nl address{};
    address.nl_family = AF_NETLINK;
    address.nl_groups = kKernelGroup;
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
      m_EventsError = std::strerror(errno);
      if (fd >= 0) close(fd);
      return;
    }
    m_Events.assign(fd);
    WaitEvents();
  }

  // An event is outside input, from the kernel or from whoever may send to its group: it only
  // starts a rescan, and its fields are never taken as the change itself.
  void WaitEvents() {
    m_Events.async_wait(asio::posix::descriptor::wait_read, [this](std::error_code error) {
      if (error) return;
      bool ports = false;
      for (int read = 0; read < 64; ++read) {  // what has come, bounded
        const ssize_t got =
            recv(m_Events.native_handle(), m_Buffer.data(), m_Buffer.size(), MSG_DONTWAIT);
        if (got < 0) {
          if (errno == ENOBUFS) ports = true;  // events were lost: look again
          if (errno == EAGAIN || errno == EWOULDBLOCK) break;
          continue;
        }
        ports = ports || UeventConcernsPorts(
                             std::string_view(m_Buffer.data(), static_cast<std::size_t>(got)));
      }
      if (ports) m_Notice();
      WaitEvents();
    });
  }

  void OpenFiles(const std::vector<std::string>& folders) {
    const int fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd < 0) return;
    for (const std::string& folder : folders) {
      if (inotify_add_watch(fd, folder.c_str(),
                            IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_MODIFY |
                                IN_ATTRIB | IN_CLOSE_WRITE | IN_DELETE_SELF | IN_MOVE_SELF) >= 0) {
        m_Watched += (m_Watched.empty() ? "" : " and ") + folder;
      }
    }
    if (m_Watched.empty()) {
      close(fd);
      return;
    }
    m_Files.assign(fd);
    WaitFiles();
  }

  void WaitFiles() {
    m_Files.async_wait(asio::posix::descriptor::wait_read, [this](std::error_code error) {
      if (error) return;
      // Which file changed does not matter: the whole tree is walked again.
      while (read(m_Files.native_handle(), m_Buffer.data(), m_Buffer.size()) > 0) {
      }
      m_Notice();
      WaitFiles();
    });
  }

  asio::posix::stream_descriptor m_Events;
  asio::posix::stream_descriptor m_Files;
  std::function<void()> m_Notice;
  std::string m_EventsError;
  std::string m_Watched;
  std::array<char, 8192> m_Buffer{};
};

}  // namespace

std::unique_ptr<ChangeNotices> OpenChangeNotices(asio::io_context& io,
                                                 const WatchSettings& settings,
                                                 std::function<void()> notice) {
  return std::make_unique<LinuxNotices>(io, settings, std::move(notice));
}

}  // namespace VexloBrowse
