// Every message class filled: each member set to a value distinct per member (and per
// element), the largest identifier and texts outside ASCII and the Basic Multilingual Plane
// among them, and the members rendered for comparing. With the one list of the classes
// (module/MessageClasses.h), for the tests, the fuzz seeds, the golden files and the
// benchmarks; GoogleTest's side of it is in tests/messages/MessageFixtures.h.
#ifndef VEXLOCOMMON_TESTS_SUPPORT_MESSAGE_FILL_H_
#define VEXLOCOMMON_TESTS_SUPPORT_MESSAGE_FILL_H_

#include <memory>
#include <string>

#include "module/MessageClasses.h"

namespace Fixtures {

using namespace BrowseService;
using ServiceModel::DataTypes::AnyType;
using ServiceModel::DataTypes::CompositeType;
using ServiceModel::DataTypes::ScalarType;
using ServiceModel::DataTypes::ServiceType;
using ServiceModel::DataTypes::ToText;

// The largest identifier, and a text outside ASCII and outside the Basic Multilingual Plane.
inline constexpr unsigned int kMax = 4294967295u;
inline const std::wstring kWideText = L"Stat\u00fcs \u2713 \U0001F600 <&>";

inline std::unique_ptr<PortInfo> MakePort(unsigned int seed) {
  auto port = std::make_unique<PortInfo>();
  port->m_PropertyBag[L"PortName"] =
      AnyType(new ScalarType<std::wstring>(L"COM" + std::to_wstring(seed), L""));
  port->m_PropertyBag[L"BaudRate"] = AnyType(new ScalarType<unsigned int>(9600 + seed, L""));
  port->m_PropertyBag[L"Description"] = AnyType(new ScalarType<std::wstring>(kWideText, L""));
  return port;
}

// A port whose values are scalars of each kind, each node bearing a name of its own, which a
// binding that maps scalars to plain values could lose.
inline std::unique_ptr<PortInfo> MakeNamedPort() {
  auto port = std::make_unique<PortInfo>();
  port->m_PropertyBag[L"Bool"] = AnyType(new ScalarType<bool>(true, L"flag"));
  port->m_PropertyBag[L"Int"] = AnyType(new ScalarType<int>(-7, L"offset"));
  port->m_PropertyBag[L"Text"] = AnyType(new ScalarType<std::wstring>(kWideText, L"label"));
  port->m_PropertyBag[L"Unsigned"] = AnyType(new ScalarType<unsigned int>(5, L"n"));
  return port;
}

inline void AddPort(BrowseResponseOut& response, std::unique_ptr<PortInfo> port) {
  response.m_PortCollection.push_back(port.get());
  port.release();
}

inline void Fill(ServiceCreateIn& m) {
  m.m_ServiceId = kMax;
  m.m_ServiceSpecification.SetXml(L"<service id=\"1\">" + kWideText + L"</service>");
}
inline void Fill(SessionOpenIn& m) {
  m.m_ServiceId = 11;
  m.m_SessionId = kMax;
  m.m_SessionConfiguration.SetXml(L"<session/>");
}
inline void Fill(StartBrowseIn& m) {
  m.m_ServiceId = 21;
  m.m_SessionId = 22;
  m.m_BrowseId = kMax;
  m.m_BrowseParameters.SetXml(L"<browse " + kWideText + L"/>");
}
inline void Fill(StopBrowseIn& m) {
  m.m_ServiceId = kMax;
  m.m_SessionId = 32;
  m.m_BrowseId = 33;
}
inline void Fill(CloseIn& m) {
  m.m_ServiceId = 41;
  m.m_SessionId = kMax;
  m.m_BrowseId = 43;
}
inline void Fill(ServerStatusOut& m) {
  m.m_ServiceId = 51;
  m.m_SessionId = 52;
  m.m_StatusCode = kMax;
  m.m_ServerStatus = kWideText;
}
inline void Fill(SessionStatusOut& m) {
  m.m_ServiceId = 61;
  m.m_SessionId = kMax;
  m.m_StatusCode = 63;
  m.m_SessionStatus = kWideText;
}
inline void Fill(BrowseStatusOut& m) {
  m.m_ServiceId = 71;
  m.m_SessionId = 72;
  m.m_BrowseId = kMax;
  m.m_StatusCode = 74;
  m.m_BrowseStatus = kWideText;
}
inline void Fill(PortInfo& m) { m = *MakePort(81); }
inline void Fill(BrowseResponseOut& m) {
  m.m_ServiceId = 91;
  m.m_SessionId = 92;
  m.m_BrowseId = kMax;
  for (unsigned int i = 0; i < 3; ++i) AddPort(m, MakePort(i));
}

// The members of a message, rendered: equal members give equal text. The tree a message
// stores shows every member, so its rendering serves, under a fixed root name.
template <typename Message>
std::string Members(Message& message) {
  std::unique_ptr<ServiceType> tree(message.StoreTo(L"m"));
  return ToText(*tree);
}

}  // namespace Fixtures

#endif  // VEXLOCOMMON_TESTS_SUPPORT_MESSAGE_FILL_H_
