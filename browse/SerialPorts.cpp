#include "SerialPorts.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <utility>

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

}  // namespace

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
    if (auto number = SplitNumber(port.name).second) {
      bag[L"PortNumber"] = AnyType(new ScalarType<unsigned int>(*number, L""));
    }
    bag[L"DeviceClass"] = Text(port.deviceClass);
    bag[L"Description"] = Text(port.description);
    if (!port.manufacturer.empty()) bag[L"Manufacturer"] = Text(port.manufacturer);
    records.push_back(std::move(record));
  }
  return records;
}

}  // namespace BrowseExample
