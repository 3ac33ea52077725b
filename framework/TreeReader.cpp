#include "framework/TreeReader.h"

#include "framework/ReadFaults.h"
#include "service_model/DictionaryType.h"
#include "service_model/ScalarType.h"

namespace Vexlo {
namespace Framework {

using ServiceModel::DataTypes::CompositeType;
using ServiceModel::DataTypes::ScalarType;
using ServiceModel::DataTypes::ServiceType;

void RaiseMalformed(const char* source, const std::wstring& what) {
  throw MalformedFault(source, what);
}

TreeReader::TreeReader(ServiceType* node, const char* source) : m_Source(source) {
  if (node == nullptr) Fail(RootFault(true));
  m_Root = dynamic_cast<CompositeType*>(node);
  if (m_Root == nullptr) Fail(RootFault(false));
}

unsigned int TreeReader::Number(const wchar_t* wireName) {
  return Next<ScalarType<unsigned int>>(wireName, NodeKind::ScalarUnsigned).GetValue();
}

std::wstring TreeReader::Text(const wchar_t* wireName) {
  return Next<ScalarType<std::wstring>>(wireName, NodeKind::ScalarText).GetValue();
}

// XmlValue decides what it takes; the reader only asks first, so that a child it refuses is
// reported here, by position. ScalarText names the kind XmlValue::StoreTo writes.
void TreeReader::Xml(const wchar_t* wireName, ServiceModel::DataTypes::XmlValue& value) {
  ServiceType& child = Take(wireName, NodeKind::ScalarText);
  if (!ServiceModel::DataTypes::XmlValue::Accepts(&child)) FailKind(wireName, NodeKind::ScalarText);
  value.InitFrom(&child);
}

void TreeReader::Dictionary(const wchar_t* wireName, ServiceModel::DataTypes::Dictionary& map) {
  ServiceModel::DataTypes::InitDictionary(
      &Next<ServiceModel::DataTypes::DictionaryType>(wireName, NodeKind::Dictionary), map);
}

ServiceType& TreeReader::Take(const wchar_t* wireName, NodeKind kind) {
  // Bounded by Size(), so a short tree is reported, never read past its last child.
  if (m_Position >= m_Root->Size())
    Fail(ChildFault(ChildProblem::Missing, m_Position, wireName, kind));
  ServiceType* child = *(m_Root->BeginIterator() + static_cast<std::ptrdiff_t>(m_Position));
  if (child == nullptr) Fail(ChildFault(ChildProblem::Null, m_Position, wireName, kind));
  ++m_Position;
  return *child;
}

void TreeReader::FailKind(const wchar_t* wireName, NodeKind kind) const {
  // Take has already moved past the child.
  Fail(ChildFault(ChildProblem::OtherKind, m_Position - 1, wireName, kind));
}

void TreeReader::Fail(const std::wstring& what) const { RaiseMalformed(m_Source, what); }

}  // namespace Framework
}  // namespace Vexlo
