// The serial ports Windows lists under HKEY_LOCAL_MACHINE\HARDWARE\DEVICEMAP\SERIALCOMM: one
// value per port, named by the driver's device (\Device\Serial0) and holding the port's name
// (COM1). The registry does not say who made the device, so Manufacturer is left out.
#include <cwchar>
#include <memory>
#include <type_traits>

#include <windows.h>

#include "SerialPorts.h"

namespace BrowseExample {

namespace {

constexpr DWORD kMaxValues = 4096;
constexpr DWORD kMaxText = 256;  // characters of a value's name or data

// The driver behind a device name: \Device\USBSER000 -> USBSER.
std::wstring Driver(std::wstring device) {
  const std::wstring prefix = L"\\Device\\";
  if (device.compare(0, prefix.size(), prefix) == 0) device.erase(0, prefix.size());
  while (!device.empty() && device.back() >= L'0' && device.back() <= L'9') device.pop_back();
  return device;
}

// Windows' own serial driver is "Serial", the USB modem class driver (ACM) "USBSER"; other
// drivers in this list come with USB adapters.
std::wstring DeviceClass(const std::wstring& driver) {
  if (driver == L"Serial") return L"serial";
  if (driver == L"USBSER") return L"acm";
  return L"usb-serial";
}

}  // namespace

std::vector<SerialPort> FindSerialPorts() {
  std::vector<SerialPort> ports;
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"HARDWARE\\DEVICEMAP\\SERIALCOMM", 0, KEY_QUERY_VALUE,
                    &key) != ERROR_SUCCESS) {
    return ports;
  }
  const std::unique_ptr<std::remove_pointer_t<HKEY>, decltype(&RegCloseKey)> closer(key,
                                                                                    &RegCloseKey);
  for (DWORD index = 0; index < kMaxValues; ++index) {
    wchar_t name[kMaxText];
    DWORD nameLength = kMaxText;
    wchar_t data[kMaxText];
    DWORD dataBytes = sizeof data;
    DWORD type = 0;
    const LONG status = RegEnumValueW(key, index, name, &nameLength, nullptr, &type,
                                      reinterpret_cast<BYTE*>(data), &dataBytes);
    if (status == ERROR_NO_MORE_ITEMS) break;
    if (status != ERROR_SUCCESS || type != REG_SZ) continue;  // too long, or no text
    SerialPort port;
    port.name.assign(data, wcsnlen(data, dataBytes / sizeof(wchar_t)));  // NUL-ended or not
    port.description = Driver(std::wstring(name, nameLength));
    port.deviceClass = DeviceClass(port.description);
    ports.push_back(port);
  }
  return ports;
}

}  // namespace BrowseExample
