// Tree of a PortInfo, as StoreTo writes it and InitFrom reads it by position:
//   CompositeType <the given name, or m_TypeName>
//     DictionaryType "PropertyBag", the dictionary node of the bag (framework/DictionaryEncoders.h)
#include "messages/PortInfo.h"

#include <memory>

#include "framework/DictionaryEncoders.h"
#include "framework/TreeReader.h"
#include "framework/TreeWriter.h"
#include "framework/WireNames.h"

namespace BrowseService {

using namespace Vexlo::Framework;
using ServiceModel::DataTypes::DictionaryType;
using ServiceModel::DataTypes::ServiceType;

PortInfo::PortInfo() : UserParameters() { SetParamName(m_TypeName); }

PortInfo::PortInfo(const PortInfo& other) : UserParameters(), m_PropertyBag(other.m_PropertyBag) {
  SetParamName(m_TypeName);
}

PortInfo::~PortInfo() = default;

// The bag is copied first, so that a failed assignment leaves the object as it was.
PortInfo& PortInfo::operator=(const PortInfo& other) {
  std::map<std::wstring, ServiceModel::DataTypes::AnyType> propertyBag(other.m_PropertyBag);
  UserParameters::operator=(other);
  m_PropertyBag.swap(propertyBag);
  return *this;
}

ServiceModel::StubProxy::UserParameters* PortInfo::Copy() const { return new PortInfo(*this); }

ServiceType* PortInfo::StoreTo(const wchar_t* name) {
  TreeWriter tree(name, m_TypeName, 1);
  tree.Adopt(std::unique_ptr<ServiceType>(
      ServiceModel::DataTypes::StoreDictionary(kPropertyBag, m_PropertyBag)));
  return tree.Release();
}

void PortInfo::InitFrom(ServiceType* node) {
  TreeReader tree(node, "BrowseService::PortInfo::InitFrom");
  tree.Dictionary(kPropertyBag, m_PropertyBag);
}

}  // namespace BrowseService
