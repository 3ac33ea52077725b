#include "service_model/NamedPrototype.h"

#include "service_model/CompositeType.h"
#include "service_model/ServiceException.h"

namespace ServiceModel {
namespace StubProxy {

NamedPrototype::NamedPrototype() = default;
NamedPrototype::NamedPrototype(const std::wstring& paramName) : UserParameters() {
  SetParamName(paramName);
}
NamedPrototype::NamedPrototype(const NamedPrototype& other) = default;
NamedPrototype& NamedPrototype::operator=(const NamedPrototype& other) = default;
NamedPrototype::~NamedPrototype() = default;

UserParameters* NamedPrototype::Copy() const { return new NamedPrototype(*this); }

// Only a null `name` falls back to the parameter name; an empty string is used as given.
DataTypes::ServiceType* NamedPrototype::StoreTo(const wchar_t* name) {
  return new DataTypes::CompositeType(name != nullptr ? std::wstring(name) : GetParamName());
}

void NamedPrototype::InitFrom(DataTypes::ServiceType* node) {
  if (dynamic_cast<DataTypes::CompositeType*>(node) == nullptr) {
    throw ServiceException(L"expected a CompositeType",
                           "ServiceModel::StubProxy::NamedPrototype::InitFrom", kMalformedTree);
  }
}

}  // namespace StubProxy
}  // namespace ServiceModel
