/*
 * Builds the browse response that benchmarks measure and compares two such responses. A property's
 * index in the table selects its kind and goes into its value, and the port number supplies the
 * rest, so equal port counts give equal data. The comparison takes the identifiers first, then the
 * ports in order, then the entries of each bag.
 */
#include "Workload.h"

namespace Bench {

using ServiceModel::DataTypes::AnyType;
using ServiceModel::DataTypes::ScalarType;
using ServiceModel::DataTypes::ServiceType;

const Property kProperties[kPropertyCount] = {
    {L"PortName", true},  {L"Manufacturer", true}, {L"Description", true}, {L"DeviceClass", true},
    {L"BaudRate", false}, {L"DataBits", false},    {L"PortNumber", false}, {L"FlowControl", false},
};

void PortCounts(benchmark::internal::Benchmark* benchmark) {
  benchmark->Arg(1)->Arg(100)->Arg(10000);
}

std::wstring TextValue(std::size_t property, unsigned int port) {
  // A letter per property, then the port number padded to 12 characters in all.
  std::wstring digits = std::to_wstring(port);
  std::wstring text(1, static_cast<wchar_t>(L'A' + property));
  // Port 42 of property 0 gives "A", nine zeros and "42". A 32-bit port number has at most ten
  // digits, so the count stays positive.
  text.append(11 - digits.size(), L'0');
  return text + digits;
}

unsigned int NumberValue(std::size_t property, unsigned int port) {
  // Property 4 of port 42 gives 400042; the properties' ranges stay apart while port numbers are
  // below 100000.
  return static_cast<unsigned int>(property) * 100000u + port;
}

std::unique_ptr<BrowseService::BrowseResponseOut> MakeResponse(std::size_t ports) {
  auto response = std::make_unique<BrowseService::BrowseResponseOut>();
  response->m_ServiceId = 1;
  response->m_SessionId = 2;
  response->m_BrowseId = 3;
  response->m_PortCollection.reserve(ports);
  for (unsigned int p = 0; p < ports; ++p) {
    // Held by a unique_ptr while its bag fills, so that an exception on the way frees the port.
    auto port = std::make_unique<BrowseService::PortInfo>();
    for (std::size_t i = 0; i < kPropertyCount; ++i) {
      ServiceType* node = nullptr;
      if (kProperties[i].isText) {
        node = new ScalarType<std::wstring>(TextValue(i, p), L"");
      } else {
        node = new ScalarType<unsigned int>(NumberValue(i, p), L"");
      }
      port->m_PropertyBag[kProperties[i].name] = AnyType(node);
    }
    response->m_PortCollection.push_back(port.release());  // reserved: cannot throw
  }
  return response;
}

namespace {

// Equal means both null, or the same kind and value. A node of neither kind equals nothing, not
// even itself; node names are not compared.
bool SameNode(const ServiceType* a, const ServiceType* b) {
  if (a == nullptr || b == nullptr) return a == b;
  if (auto* text = dynamic_cast<const ScalarType<std::wstring>*>(a)) {
    auto* other = dynamic_cast<const ScalarType<std::wstring>*>(b);
    return other != nullptr && text->GetValue() == other->GetValue();
  }
  auto* number = dynamic_cast<const ScalarType<unsigned int>*>(a);
  auto* other = dynamic_cast<const ScalarType<unsigned int>*>(b);
  return number != nullptr && other != nullptr && number->GetValue() == other->GetValue();
}

}  // namespace

bool SameResponse(const BrowseService::BrowseResponseOut& a,
                  const BrowseService::BrowseResponseOut& b) {
  if (a.m_ServiceId != b.m_ServiceId || a.m_SessionId != b.m_SessionId ||
      a.m_BrowseId != b.m_BrowseId || a.m_PortCollection.size() != b.m_PortCollection.size()) {
    return false;
  }
  for (std::size_t p = 0; p < a.m_PortCollection.size(); ++p) {
    const auto& bagA = a.m_PortCollection[p]->m_PropertyBag;
    const auto& bagB = b.m_PortCollection[p]->m_PropertyBag;
    if (bagA.size() != bagB.size()) return false;
    // Only i is tested against its end, as the equal sizes keep j in range. Entries are paired by
    // position, so both bags must iterate in the same order.
    for (auto i = bagA.begin(), j = bagB.begin(); i != bagA.end(); ++i, ++j) {
      if (i->first != j->first || !SameNode(i->second.GetServiceType(), j->second.GetServiceType()))
        return false;
    }
  }
  return true;
}

}  // namespace Bench
