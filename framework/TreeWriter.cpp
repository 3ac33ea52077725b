#include "framework/TreeWriter.h"

#include <utility>

#include "framework/WireNames.h"
#include "service_model/ScalarType.h"
#include "service_model/internal/SharedNames.h"

namespace Vexlo {
namespace Framework {

using ServiceModel::DataTypes::CompositeType;
using ServiceModel::DataTypes::ScalarType;
using ServiceModel::DataTypes::ServiceType;

namespace {

// Not a conditional expression: `name ? std::wstring(name) : typeName` is a const
// std::wstring, after the type of `typeName`, so the node's constructor copied it instead of
// moving it, one allocation more per tree for any name of more than three characters.
std::wstring RootName(const wchar_t* name, const std::wstring& typeName) {
  if (name != nullptr) return std::wstring(name);
  return typeName;
}

// A record collection's elements, all named "item", share the one string.
std::unique_ptr<CompositeType> MakeRoot(const wchar_t* name, const std::wstring& typeName) {
  ServiceModel::DataTypes::SharedName shared;
  if (ServiceModel::Internal::FindSharedName(name, shared))
    return std::make_unique<CompositeType>(shared);
  return std::make_unique<CompositeType>(RootName(name, typeName));
}

}  // namespace

TreeWriter::TreeWriter(const wchar_t* name, const std::wstring& typeName, std::size_t children)
    : m_Root(MakeRoot(name, typeName)) {
  m_Root->Reserve(children);
}

TreeWriter& TreeWriter::Number(const wchar_t* wireName, unsigned int value) {
  return Adopt(std::make_unique<ScalarType<unsigned int>>(value, wireName));
}

TreeWriter& TreeWriter::Text(const wchar_t* wireName, const std::wstring& value) {
  return Adopt(std::make_unique<ScalarType<std::wstring>>(value, wireName));
}

TreeWriter& TreeWriter::Xml(const wchar_t* wireName, ServiceModel::DataTypes::XmlValue& value) {
  return Adopt(std::unique_ptr<ServiceType>(value.StoreTo(wireName)));
}

TreeWriter& TreeWriter::Dictionary(const wchar_t* wireName,
                                   ServiceModel::DataTypes::Dictionary& map) {
  return Adopt(
      std::unique_ptr<ServiceType>(ServiceModel::DataTypes::StoreDictionary(wireName, map)));
}

TreeWriter& TreeWriter::Adopt(std::unique_ptr<ServiceType> child) {
  // Add owns the child only once it returns; until then the unique_ptr does.
  m_Root->Add(child.get());
  child.release();
  return *this;
}

}  // namespace Framework
}  // namespace Vexlo
