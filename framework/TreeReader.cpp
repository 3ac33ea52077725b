#include "framework/TreeReader.h"

#include "service_model/ScalarType.h"
#include "service_model/ServiceException.h"

namespace Vexlo {
namespace Framework {

using ServiceModel::DataTypes::CompositeType;
using ServiceModel::DataTypes::ScalarType;
using ServiceModel::DataTypes::ServiceType;

namespace {

std::wstring Widen(const char* ascii) {
  return std::wstring(ascii, ascii + std::char_traits<char>::length(ascii));
}

}  // namespace

void RaiseMalformed(const char* source, const std::wstring& what) {
  throw ServiceModel::ServiceException(Widen(source) + L": " + what, source,
                                       ServiceModel::kMalformedTree);
}

TreeReader::TreeReader(ServiceType* node, const char* source) : m_Source(source) {
  if (node == nullptr) Fail(L"the root node is null; expected CompositeType");
  m_Root = dynamic_cast<CompositeType*>(node);
  if (m_Root == nullptr) Fail(L"the root node is not a CompositeType");
}

unsigned int TreeReader::Number(const wchar_t* wireName) {
  return Next<ScalarType<unsigned int>>(wireName, L"ScalarType<unsigned int>").GetValue();
}

std::wstring TreeReader::Text(const wchar_t* wireName) {
  return Next<ScalarType<std::wstring>>(wireName, L"ScalarType<std::wstring>").GetValue();
}

ServiceType& TreeReader::Any(const wchar_t* wireName) { return Take(wireName, L"a node"); }

ServiceType& TreeReader::Take(const wchar_t* wireName, const wchar_t* kindName) {
  // Bounded by Size(), so a short tree is reported, never read past its last child.
  if (m_Position >= m_Root->Size()) {
    Fail(L"child " + std::to_wstring(m_Position) + L" (" + wireName + L") is missing; expected " +
         kindName);
  }
  ServiceType* child = *(m_Root->BeginIterator() + static_cast<std::ptrdiff_t>(m_Position));
  if (child == nullptr) {
    Fail(L"child " + std::to_wstring(m_Position) + L" (" + wireName + L") is null; expected " +
         kindName);
  }
  ++m_Position;
  return *child;
}

void TreeReader::FailKind(const wchar_t* wireName, const wchar_t* kindName) const {
  // Take has already moved past the child.
  Fail(L"child " + std::to_wstring(m_Position - 1) + L" (" + wireName + L") is not a " + kindName);
}

void TreeReader::Fail(const std::wstring& what) const { RaiseMalformed(m_Source, what); }

}  // namespace Framework
}  // namespace Vexlo
