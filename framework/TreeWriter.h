// Builds the tree of one message: the root and its children in member order.
#ifndef VEXLOCOMMON_FRAMEWORK_TREE_WRITER_H_
#define VEXLOCOMMON_FRAMEWORK_TREE_WRITER_H_

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "framework/CollectionEncoders.h"
#include "framework/DictionaryEncoders.h"
#include "service_model/CompositeType.h"
#include "service_model/XmlValue.h"

namespace Vexlo {
namespace Framework {

// The writer owns the tree until Release(): if a step throws, the partial tree is freed
// with the writer, and each child is owned by the root from the moment Add returns.
//
//   TreeWriter tree(name, m_TypeName, 2);
//   tree.Number(kServiceId, m_ServiceId).Xml(kServiceSpecification, m_ServiceSpecification);
//   return tree.Release();
class TreeWriter {
 public:
  // The root is named `name`, or `typeName` when `name` is null (an empty name stays empty).
  // `children` is how many children will be added, to size the root once.
  TreeWriter(const wchar_t* name, const std::wstring& typeName, std::size_t children);

  // A ScalarType<unsigned int> child.
  TreeWriter& Number(const wchar_t* wireName, unsigned int value);
  // A ScalarType<std::wstring> child holding a copy of `value`.
  TreeWriter& Text(const wchar_t* wireName, const std::wstring& value);
  // The node that `value` stores for `wireName`, itself.
  TreeWriter& Xml(const wchar_t* wireName, ServiceModel::DataTypes::XmlValue& value);
  // The dictionary node of `map` (StoreDictionary).
  TreeWriter& Dictionary(const wchar_t* wireName, ServiceModel::DataTypes::Dictionary& map);
  // The record collection node of `records`, with a new Record as its prototype
  // (StoreCompositeSequence); a null record throws std::invalid_argument naming its position.
  template <typename Record>
  TreeWriter& Records(const wchar_t* wireName, const std::vector<Record*>& records) {
    return Adopt(std::unique_ptr<ServiceModel::DataTypes::ServiceType>(
        ServiceModel::DataTypes::StoreCompositeSequence(wireName, std::make_unique<Record>(),
                                                        records.begin(), records.end())));
  }
  // Any child made by the caller; a null child throws std::invalid_argument.
  TreeWriter& Adopt(std::unique_ptr<ServiceModel::DataTypes::ServiceType> child);

  // Hands the root over; the writer is empty afterwards.
  ServiceModel::DataTypes::ServiceType* Release() noexcept { return m_Root.release(); }

 private:
  std::unique_ptr<ServiceModel::DataTypes::CompositeType> m_Root;
};

}  // namespace Framework
}  // namespace Vexlo

#endif  // VEXLOCOMMON_FRAMEWORK_TREE_WRITER_H_
