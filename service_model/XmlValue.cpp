/*
 * Carries one text in and out of the node tree: StoreTo wraps m_Xml in a fresh scalar node, and
 * InitFrom takes the text back once Accepts has approved the node. Both assignments work through
 * swap.
 */
#include "service_model/XmlValue.h"

#include <memory>
#include <utility>

#include "service_model/ScalarType.h"
#include "service_model/internal/NodeKinds.h"

namespace ServiceModel {
namespace DataTypes {

XmlValue::XmlValue() = default;
XmlValue::XmlValue(const std::wstring& xml) : m_Xml(xml) {}
XmlValue::XmlValue(const XmlValue& other) = default;
XmlValue::XmlValue(XmlValue&& other) noexcept
    : UserParameters(std::move(other)), m_Xml(std::move(other.m_Xml)) {}
XmlValue::~XmlValue() = default;

XmlValue& XmlValue::operator=(const XmlValue& other) {
  // The copy is made before anything changes, so if it throws, this object keeps its old text.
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

bool XmlValue::Accepts(const ServiceType* node) noexcept {
  // dynamic_cast yields null for a null node, so null is refused without a test of its own; a
  // subclass passes.
  return dynamic_cast<const ScalarType<std::wstring>*>(node) != nullptr;
}

void XmlValue::InitFrom(ServiceType* node) {
  if (!Accepts(node)) {
    Internal::RaiseUnexpectedNode("ServiceModel::DataTypes::XmlValue::InitFrom", L"XmlValue", node,
                                  Internal::NodeKind::ScalarText);
  }
  m_Xml = static_cast<ScalarType<std::wstring>*>(node)->GetValue();
}

}  // namespace DataTypes
}  // namespace ServiceModel
