#include "service_model/XmlValue.h"

#include <memory>
#include <utility>

#include "service_model/ScalarType.h"
#include "service_model/ServiceException.h"

namespace ServiceModel {
namespace DataTypes {

XmlValue::XmlValue() = default;
XmlValue::XmlValue(const std::wstring& xml) : m_Xml(xml) {}
XmlValue::XmlValue(const XmlValue& other) = default;
XmlValue::XmlValue(XmlValue&& other) noexcept
    : UserParameters(std::move(other)), m_Xml(std::move(other.m_Xml)) {}
XmlValue::~XmlValue() = default;

XmlValue& XmlValue::operator=(const XmlValue& other) {
  XmlValue copy(other);
  swap(copy);
  return *this;
}

XmlValue& XmlValue::operator=(XmlValue&& other) noexcept {
  swap(other);
  return *this;
}

void XmlValue::swap(XmlValue& other) noexcept {
  SwapParamName(other);
  m_Xml.swap(other.m_Xml);
}

void XmlValue::SetXml(const std::wstring& xml) { m_Xml = xml; }

StubProxy::UserParameters* XmlValue::Copy() const { return new XmlValue(*this); }

ServiceType* XmlValue::StoreTo(const wchar_t* name) {
  return new ScalarType<std::wstring>(m_Xml, name != nullptr ? name : L"");
}

void XmlValue::InitFrom(ServiceType* node) {
  static const char kSource[] = "ServiceModel::DataTypes::XmlValue::InitFrom";
  if (node == nullptr) {
    throw ServiceException(L"XmlValue: the node is null; expected ScalarType<std::wstring>",
                           kSource, kMalformedTree);
  }
  auto* text = dynamic_cast<ScalarType<std::wstring>*>(node);
  if (text == nullptr) {
    throw ServiceException(L"XmlValue: node \"" + node->GetName() +
                               L"\" is of another kind; expected ScalarType<std::wstring>",
                           kSource, kMalformedTree);
  }
  m_Xml = text->GetValue();
}

}  // namespace DataTypes
}  // namespace ServiceModel
