// The serial ports of Windows. HKEY_LOCAL_MACHINE\HARDWARE\DEVICEMAP\SERIALCOMM is the list of
// record: one value per port, named by the driver's device (\Device\Serial0) and holding the
// port's name (COM1). SetupAPI tells more of the device behind a port: the present devices of
// the COM port interface and of the Ports setup class, each with its PortName in its device
// key, its friendly name, manufacturer, bus-reported description, service, hardware ids,
// instance id and location. A port in the registry that SetupAPI does not know (or no longer
// knows) still appears, with what the registry tells.
#include <algorithm>
#include <cwchar>
#include <map>
#include <memory>
#include <type_traits>

// In this order: windows.h first, and initguid.h before the headers whose GUIDs and property
// keys this file defines for itself rather than import.
// clang-format off
#include <windows.h>
#include <initguid.h>
#include <devguid.h>
#include <devpkey.h>
#include <setupapi.h>
#include <winioctl.h>
// clang-format on

#include "SerialPorts.h"

namespace VexloBrowse {

namespace {

constexpr DWORD kMaxText = kMaxTextBytes;  // characters of a name or value read

using Key = std::unique_ptr<std::remove_pointer_t<HKEY>, decltype(&RegCloseKey)>;
using DeviceSet = std::unique_ptr<void, decltype(&SetupDiDestroyDeviceInfoList)>;

// The first text of `units` code units at `data` (a REG_SZ, or a REG_MULTI_SZ's first),
// NUL-ended or not, with lone surrogates replaced by U+FFFD: outside input, like sysfs's texts.
std::wstring Clean(const wchar_t* data, std::size_t units) {
  std::wstring text(data, wcsnlen(data, units));
  for (std::size_t i = 0; i < text.size(); ++i) {
    const wchar_t unit = text[i];
    const bool high = unit >= 0xD800 && unit <= 0xDBFF;
    const bool low = unit >= 0xDC00 && unit <= 0xDFFF;
    if (high && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      ++i;
    } else if (high || low) {
      text[i] = L'\uFFFD';
    }
  }
  return text;
}

// The driver behind a device name: \Device\USBSER000 -> USBSER.
std::wstring DeviceStem(std::wstring device) {
  const std::wstring prefix = L"\\Device\\";
  if (device.compare(0, prefix.size(), prefix) == 0) device.erase(0, prefix.size());
  while (!device.empty() && device.back() >= L'0' && device.back() <= L'9') device.pop_back();
  return device;
}

std::wstring RegistryProperty(HDEVINFO set, SP_DEVINFO_DATA& device, DWORD property) {
  wchar_t data[kMaxText];
  DWORD type = 0;
  DWORD bytes = 0;
  if (!SetupDiGetDeviceRegistryPropertyW(set, &device, property, &type,
                                         reinterpret_cast<BYTE*>(data), sizeof data, &bytes) ||
      (type != REG_SZ && type != REG_MULTI_SZ)) {
    return {};  // none, too long, or no text
  }
  return Clean(data, std::min<std::size_t>(bytes, sizeof data) / sizeof(wchar_t));
}

std::wstring BusReportedDescription(HDEVINFO set, SP_DEVINFO_DATA& device) {
  wchar_t data[kMaxText];
  DEVPROPTYPE type = 0;
  DWORD bytes = 0;
  if (!SetupDiGetDevicePropertyW(set, &device, &DEVPKEY_Device_BusReportedDeviceDesc, &type,
                                 reinterpret_cast<BYTE*>(data), sizeof data, &bytes, 0) ||
      type != DEVPROP_TYPE_STRING) {
    return {};
  }
  return Clean(data, std::min<std::size_t>(bytes, sizeof data) / sizeof(wchar_t));
}

// The PortName value of the device's own registry key.
std::wstring PortName(HDEVINFO set, SP_DEVINFO_DATA& device) {
  const HKEY opened =
      SetupDiOpenDevRegKey(set, &device, DICS_FLAG_GLOBAL, 0, DIREG_DEV, KEY_QUERY_VALUE);
  if (opened == INVALID_HANDLE_VALUE) return {};
  const Key key(opened, &RegCloseKey);
  wchar_t data[kMaxText];
  DWORD bytes = sizeof data;
  DWORD type = 0;
  if (RegQueryValueExW(key.get(), L"PortName", nullptr, &type, reinterpret_cast<BYTE*>(data),
                       &bytes) != ERROR_SUCCESS ||
      type != REG_SZ) {
    return {};
  }
  return Clean(data, bytes / sizeof(wchar_t));
}

// What SetupAPI tells of the present devices of `guid`, by upper-case port name; a device that
// goes away while it is read tells nothing more.
void AddDevices(const GUID& guid, DWORD flags, std::map<std::wstring, SerialPort>& found) {
  const HDEVINFO devices = SetupDiGetClassDevsW(&guid, nullptr, nullptr, DIGCF_PRESENT | flags);
  if (devices == INVALID_HANDLE_VALUE) return;
  const DeviceSet set(devices, &SetupDiDestroyDeviceInfoList);
  for (DWORD index = 0; index < kMaxPorts && found.size() < kMaxPorts; ++index) {
    SP_DEVINFO_DATA device{};
    device.cbSize = sizeof device;
    if (!SetupDiEnumDeviceInfo(set.get(), index, &device)) break;  // ERROR_NO_MORE_ITEMS
    const std::wstring name = PortName(set.get(), device);
    if (name.empty() || found.count(AsciiUpper(name)) != 0) continue;
    SerialPort port;
    wchar_t instance[kMaxText];
    DeviceStrings strings;
    if (SetupDiGetDeviceInstanceIdW(set.get(), &device, instance, kMaxText, nullptr)) {
      strings.instanceId = Clean(instance, kMaxText);
    }
    strings.hardwareId = RegistryProperty(set.get(), device, SPDRP_HARDWAREID);
    strings.location = RegistryProperty(set.get(), device, SPDRP_LOCATION_INFORMATION);
    strings.service = RegistryProperty(set.get(), device, SPDRP_SERVICE);
    ReadDeviceStrings(strings, port);
    port.description = RegistryProperty(set.get(), device, SPDRP_FRIENDLYNAME);
    port.manufacturer = RegistryProperty(set.get(), device, SPDRP_MFG);
    port.product = BusReportedDescription(set.get(), device);
    found.emplace(AsciiUpper(name), std::move(port));
  }
}

}  // namespace

std::vector<SerialPort> FindSerialPorts() {
  std::vector<SerialPort> ports;
  HKEY opened = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"HARDWARE\\DEVICEMAP\\SERIALCOMM", 0, KEY_QUERY_VALUE,
                    &opened) != ERROR_SUCCESS) {
    return ports;
  }
  const Key key(opened, &RegCloseKey);
  std::map<std::wstring, SerialPort> devices;
  AddDevices(GUID_DEVINTERFACE_COMPORT, DIGCF_DEVICEINTERFACE, devices);
  AddDevices(GUID_DEVCLASS_PORTS, 0, devices);
  for (DWORD index = 0; index < kMaxPorts; ++index) {
    wchar_t value[kMaxText];
    DWORD valueLength = kMaxText;
    wchar_t data[kMaxText];
    DWORD dataBytes = sizeof data;
    DWORD type = 0;
    const LONG status = RegEnumValueW(key.get(), index, value, &valueLength, nullptr, &type,
                                      reinterpret_cast<BYTE*>(data), &dataBytes);
    if (status == ERROR_NO_MORE_ITEMS) break;
    if (status != ERROR_SUCCESS || type != REG_SZ) continue;  // too long, or no text
    const std::wstring name = Clean(data, dataBytes / sizeof(wchar_t));
    if (name.empty()) continue;
    auto device = devices.find(AsciiUpper(name));
    SerialPort port;
    if (device != devices.end()) {
      port = std::move(device->second);
      devices.erase(device);  // one record per port, should the registry name it twice
    }
    port.name = name;
    port.systemLocation = L"\\\\.\\" + name;
    if (port.driver.empty()) port.driver = DeviceStem(Clean(value, valueLength));
    if (port.deviceClass.empty()) port.deviceClass = WindowsDeviceClass(port.driver, false);
    if (port.description.empty()) port.description = port.driver;
    ports.push_back(std::move(port));
  }
  return ports;
}

}  // namespace VexloBrowse
