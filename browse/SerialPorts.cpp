/*
 * Turns what the system tells of serial ports into SerialPort values and those into the records
 * sent to clients. SystemText makes wide text of raw bytes, and ReadDeviceStrings takes ids,
 * serial number and class out of Windows device strings. MakePortRecords then sorts the ports and
 * writes the properties that are present into each record's bag. The functions share no state; the
 * helpers that split text and parse numbers report a missing number as an empty optional, never as
 * 0.
 */
#include "SerialPorts.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <tuple>
#include <utility>

#include "service_model/internal/Utf8.h"

namespace VexloBrowse {

// A field added to SerialPort must be added to this list too, or ports that differ in it alone
// compare equal.
bool operator==(const SerialPort& a, const SerialPort& b) {
  auto fields = [](const SerialPort& p) {
    return std::tie(p.name, p.systemLocation, p.deviceClass, p.description, p.driver,
                    p.manufacturer, p.product, p.serialNumber, p.vendorId, p.productId,
                    p.interfaceNumber, p.usbLocation, p.byId);
  };
  return fields(a) == fields(b);
}

using ServiceModel::DataTypes::AnyType;
using ServiceModel::DataTypes::ScalarType;

namespace {

// The name's part before its trailing digits, and the number they make if it fits.
std::pair<std::wstring, std::optional<unsigned int>> SplitNumber(const std::wstring& name) {
  // ttyS10 gives "ttyS" and 10. A name without trailing digits gives itself and no number; digits
  // too large for an unsigned int are still cut off, but give no number.
  std::size_t start = name.size();
  while (start > 0 && name[start - 1] >= L'0' && name[start - 1] <= L'9') --start;
  std::optional<unsigned int> number;
  if (start < name.size()) {
    unsigned long long value = 0;
    // Stops as soon as the value is too large. Before each step it fits an unsigned int, so ten
    // times it plus a digit cannot overflow the wider type.
    for (std::size_t i = start; i < name.size() && value <= std::numeric_limits<unsigned>::max();
         ++i) {
      value = value * 10 + static_cast<unsigned>(name[i] - L'0');
    }
    if (value <= std::numeric_limits<unsigned>::max()) number = static_cast<unsigned>(value);
  }
  return {name.substr(0, start), number};
}

AnyType Text(const std::wstring& text) { return AnyType(new ScalarType<std::wstring>(text, L"")); }
AnyType Number(unsigned int number) { return AnyType(new ScalarType<unsigned int>(number, L"")); }

// The parts of `text` between any of `separators`.
std::vector<std::wstring> Split(const std::wstring& text, const wchar_t* separators) {
  // Empty parts are kept and even an empty text yields one part, so callers may use front()
  // unchecked.
  std::vector<std::wstring> parts;
  std::size_t start = 0;
  while (true) {
    const std::size_t end = text.find_first_of(separators, start);
    parts.push_back(text.substr(start, end - start));
    // Must return before the next step, where npos + 1 would wrap to 0 and start over without end.
    if (end == std::wstring::npos) return parts;
    start = end + 1;
  }
}

// The hexadecimal number of `digits` digits after `prefix` in one of the parts of `id`.
std::optional<unsigned int> IdNumber(const std::vector<std::wstring>& parts, const wchar_t* prefix,
                                     std::size_t digits) {
  const std::wstring start(prefix);
  for (const std::wstring& part : parts) {
    const std::wstring upper = AsciiUpper(part);
    // The length must match exactly: VID_ with 4 digits is a part of 8 characters. Other parts are
    // passed over, but a part that fits and holds a non-hexadecimal character ends the search with
    // no number.
    if (upper.size() != start.size() + digits || upper.compare(0, start.size(), start) != 0) {
      continue;
    }
    unsigned int value = 0;
    for (std::size_t i = start.size(); i < upper.size(); ++i) {
      const wchar_t c = upper[i];
      if (c >= L'0' && c <= L'9') {
        // VID_0403 runs through 0, 4, 64 and 1027.
        value = value * 16 + static_cast<unsigned int>(c - L'0');
      } else if (c >= L'A' && c <= L'F') {
        value = value * 16 + static_cast<unsigned int>(c - L'A' + 10);
      } else {
        return std::nullopt;
      }
    }
    return value;
  }
  return std::nullopt;
}

}  // namespace

std::wstring AsciiUpper(std::wstring text) {
  // Units outside a to z stay as they are, so the result does not depend on the locale.
  for (wchar_t& unit : text) {
    if (unit >= L'a' && unit <= L'z') unit = static_cast<wchar_t>(unit - L'a' + L'A');
  }
  return text;
}

std::wstring WindowsDeviceClass(const std::wstring& driver, bool usb) {
  const std::wstring upper = AsciiUpper(driver);
  // These two drivers decide the class before `usb` is considered.
  if (upper == L"USBSER") return L"acm";
  if (upper == L"BTHMODEM") return L"bluetooth";
  return usb ? L"usb-serial" : L"serial";
}

void ReadDeviceStrings(const DeviceStrings& strings, SerialPort& port) {
  // The '+' is there for FTDIBUS instance ids, which join VID, PID and serial number with it.
  const auto hardware = Split(strings.hardwareId, L"\\&+");
  const std::vector<std::wstring> instance = Split(strings.instanceId, L"\\");
  const auto instanceParts = Split(strings.instanceId, L"\\&+");
  port.vendorId = IdNumber(hardware, L"VID_", 4);
  if (!port.vendorId) port.vendorId = IdNumber(instanceParts, L"VID_", 4);
  port.productId = IdNumber(hardware, L"PID_", 4);
  if (!port.productId) port.productId = IdNumber(instanceParts, L"PID_", 4);
  port.interfaceNumber = IdNumber(hardware, L"MI_", 2);
  if (!port.interfaceNumber) port.interfaceNumber = IdNumber(instanceParts, L"MI_", 2);
  const std::wstring bus = AsciiUpper(instance.front());
  // Serial number and location are written only when found; otherwise `port` keeps what it had.
  if (bus == L"USB" && instance.size() == 3 && !instance[2].empty() &&
      instance[2].find(L'&') == std::wstring::npos) {
    port.serialNumber = instance[2];
  } else if (bus == L"FTDIBUS" && instance.size() == 3) {
    // VID_0403+PID_6001+A600XYZ1A splits into three, the last being the serial number.
    const auto ids = Split(instance[1], L"+");
    if (ids.size() == 3 && !ids[2].empty()) port.serialNumber = ids[2];
  }
  // A vendor id is what marks a device as USB, so the ids must be read before this.
  const bool usb = port.vendorId.has_value();
  if (usb) port.usbLocation = strings.location;
  port.driver = strings.service;
  // Compares the first 8 characters, the backslash included; a shorter id simply differs.
  const bool bluetooth = AsciiUpper(strings.hardwareId).compare(0, 8, L"BTHENUM\\") == 0 ||
                         AsciiUpper(strings.instanceId).compare(0, 8, L"BTHENUM\\") == 0;
  port.deviceClass = bluetooth ? L"bluetooth" : WindowsDeviceClass(strings.service, usb);
}

std::wstring SystemText(std::string_view bytes) {
  using ServiceModel::Internal::CheckUtf8;
  using ServiceModel::Internal::DecodeUtf8;
  using ServiceModel::Internal::kUtf8Valid;
  // The cut may fall inside a multi-byte sequence, whose remaining bytes then become U+FFFD.
  bytes = bytes.substr(0, kMaxTextBytes);
  std::wstring text;
  std::size_t ignored = 0;
  while (!bytes.empty()) {
    const std::size_t bad = CheckUtf8(bytes.data(), bytes.size());
    if (bad == kUtf8Valid) {
      text += DecodeUtf8(bytes.data(), bytes.size(), &ignored);
      break;
    }
    // Takes the well-formed bytes before the bad one, then skips that single byte, so every round
    // shortens the input. An 'a', a byte FF and a 'b' become a, U+FFFD, b.
    text += DecodeUtf8(bytes.data(), bad, &ignored);
    text.push_back(L'\uFFFD');
    bytes.remove_prefix(bad + 1);
  }
  return text;
}

void SortPorts(std::vector<SerialPort>& ports) {
  std::sort(ports.begin(), ports.end(), [](const SerialPort& a, const SerialPort& b) {
    // The prefix is compared first, then the number, where none comes before any. The full name
    // breaks ties: COM01 and COM1 both give 1, and COM01 goes first.
    return std::make_pair(SplitNumber(a.name), a.name) <
           std::make_pair(SplitNumber(b.name), b.name);
  });
}

std::vector<std::unique_ptr<BrowseService::PortInfo>> MakePortRecords(
    std::vector<SerialPort> ports) {
  // Sorts this function's own copy; the caller's list keeps its order unless it was moved in.
  SortPorts(ports);
  std::vector<std::unique_ptr<BrowseService::PortInfo>> records;
  for (const SerialPort& port : ports) {
    auto record = std::make_unique<BrowseService::PortInfo>();
    auto& bag = record->m_PropertyBag;
    bag[L"PortName"] = Text(port.name);
    if (auto number = SplitNumber(port.name).second) bag[L"PortNumber"] = Number(*number);
    const std::pair<const wchar_t*, const std::wstring*> texts[] = {
        {L"SystemLocation", &port.systemLocation},
        {L"DeviceClass", &port.deviceClass},
        {L"Description", &port.description},
        {L"Driver", &port.driver},
        {L"Manufacturer", &port.manufacturer},
        {L"Product", &port.product},
        {L"SerialNumber", &port.serialNumber},
        {L"UsbLocation", &port.usbLocation},
        {L"ById", &port.byId}};
    for (const auto& [key, text] : texts) {
      if (!text->empty()) bag[key] = Text(*text);
    }
    const std::pair<const wchar_t*, const std::optional<unsigned int>*> numbers[] = {
        {L"VendorId", &port.vendorId},
        {L"ProductId", &port.productId},
        {L"Interface", &port.interfaceNumber}};
    for (const auto& [key, number] : numbers) {
      // Tests whether a number is present, not its value, so interface 0 is still recorded.
      if (*number) bag[key] = Number(**number);
    }
    records.push_back(std::move(record));
  }
  return records;
}

}  // namespace VexloBrowse
