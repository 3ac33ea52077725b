#include "SerialPorts.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <utility>

#include "service_model/internal/Utf8.h"

namespace BrowseExample {

using ServiceModel::DataTypes::AnyType;
using ServiceModel::DataTypes::ScalarType;

namespace {

// The name's part before its trailing digits, and the number they make if it fits.
std::pair<std::wstring, std::optional<unsigned int>> SplitNumber(const std::wstring& name) {
  std::size_t start = name.size();
  while (start > 0 && name[start - 1] >= L'0' && name[start - 1] <= L'9') --start;
  std::optional<unsigned int> number;
  if (start < name.size()) {
    unsigned long long value = 0;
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

}  // namespace

std::wstring SystemText(std::string_view bytes) {
  using ServiceModel::Internal::CheckUtf8;
  using ServiceModel::Internal::DecodeUtf8;
  using ServiceModel::Internal::kUtf8Valid;
  bytes = bytes.substr(0, kMaxTextBytes);
  std::wstring text;
  std::size_t ignored = 0;
  while (!bytes.empty()) {
    const std::size_t bad = CheckUtf8(bytes.data(), bytes.size());
    if (bad == kUtf8Valid) {
      text += DecodeUtf8(bytes.data(), bytes.size(), &ignored);
      break;
    }
    text += DecodeUtf8(bytes.data(), bad, &ignored);
    text.push_back(L'\uFFFD');
    bytes.remove_prefix(bad + 1);
  }
  return text;
}

std::vector<std::unique_ptr<BrowseService::PortInfo>> MakePortRecords(
    std::vector<SerialPort> ports) {
  std::sort(ports.begin(), ports.end(), [](const SerialPort& a, const SerialPort& b) {
    return std::make_pair(SplitNumber(a.name), a.name) <
           std::make_pair(SplitNumber(b.name), b.name);
  });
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
      if (*number) bag[key] = Number(**number);
    }
    records.push_back(std::move(record));
  }
  return records;
}

}  // namespace BrowseExample
