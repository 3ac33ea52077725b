#include "service_model/UserParameters.h"

namespace ServiceModel {
namespace StubProxy {

UserParameters::UserParameters() = default;
UserParameters::UserParameters(const UserParameters& other) = default;
UserParameters::UserParameters(UserParameters&& other) noexcept = default;
UserParameters& UserParameters::operator=(UserParameters&& other) noexcept = default;
UserParameters::~UserParameters() = default;

// Copy first, then swap: a failed copy leaves the name as it was.
UserParameters& UserParameters::operator=(const UserParameters& other) {
  std::wstring name(other.m_ParamName);
  m_ParamName.swap(name);
  return *this;
}

void UserParameters::SetParamName(const std::wstring& name) { m_ParamName = name; }

}  // namespace StubProxy
}  // namespace ServiceModel
