// RegNotifyChangeKeyValue on HKEY_LOCAL_MACHINE\HARDWARE\DEVICEMAP\SERIALCOMM, the list of
// record, its event waited for by Asio. Without the key (no port yet) the DEVICEMAP key is
// watched with its subtree until SERIALCOMM appears.
#include <utility>

// Its Asio brings windows.h, after the winsock2.h that must come first.
#include "PortWatch.h"

namespace VexloBrowse {

namespace {

constexpr const wchar_t* kDeviceMap = L"HARDWARE\\DEVICEMAP";
constexpr const wchar_t* kSerialComm = L"HARDWARE\\DEVICEMAP\\SERIALCOMM";

class RegistryNotices : public ChangeNotices {
 public:
  RegistryNotices(asio::io_context& io, std::function<void()> notice)
      : m_Wake(io), m_Notice(std::move(notice)) {
    HANDLE event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    if (event == nullptr) return;
    m_Wake.assign(event);  // closed with m_Wake
    m_Armed = Arm();
    if (m_Armed) Wait();
  }

  ~RegistryNotices() override { CloseKey(); }

  std::string Describe() const override { return m_Armed ? "the SERIALCOMM registry key" : ""; }

  // The key first: closing it ends the notification that would signal the event.
  void Close() override {
    CloseKey();
    std::error_code ignored;
    m_Wake.close(ignored);
  }

 private:
  void CloseKey() {
    if (m_Key != nullptr) RegCloseKey(m_Key);
    m_Key = nullptr;
  }

  // A notification fires once: each wake registers the next. SERIALCOMM itself once it exists.
  bool Arm() {
    if (!m_OnSerialComm) {
      HKEY key = nullptr;
      if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kSerialComm, 0, KEY_NOTIFY, &key) == ERROR_SUCCESS) {
        CloseKey();
        m_Key = key;
        m_OnSerialComm = true;
      } else if (m_Key == nullptr && RegOpenKeyExW(HKEY_LOCAL_MACHINE, kDeviceMap, 0, KEY_NOTIFY,
                                                   &m_Key) != ERROR_SUCCESS) {
        m_Key = nullptr;
        return false;
      }
    }
    const DWORD what = REG_NOTIFY_CHANGE_NAME | REG_NOTIFY_CHANGE_LAST_SET;
    return RegNotifyChangeKeyValue(m_Key, m_OnSerialComm ? FALSE : TRUE, what,
                                   m_Wake.native_handle(), TRUE) == ERROR_SUCCESS;
  }

  void Wait() {
    m_Wake.async_wait([this](std::error_code error) {
      if (error) return;
      const bool armed = Arm();
      m_Notice();
      if (armed) Wait();
    });
  }

  asio::windows::object_handle m_Wake;
  std::function<void()> m_Notice;
  HKEY m_Key = nullptr;
  bool m_OnSerialComm = false;
  bool m_Armed = false;
};

}  // namespace

std::unique_ptr<ChangeNotices> OpenChangeNotices(asio::io_context& io, const WatchSettings&,
                                                 std::function<void()> notice) {
  return std::make_unique<RegistryNotices>(io, std::move(notice));
}

}  // namespace VexloBrowse
