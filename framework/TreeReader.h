// Reads the children of one message's tree by position, checking each before it is used.
#ifndef VEXLOCOMMON_FRAMEWORK_TREE_READER_H_
#define VEXLOCOMMON_FRAMEWORK_TREE_READER_H_

#include <cstddef>
#include <string>
#include <vector>

#include "framework/CollectionEncoders.h"
#include "framework/DictionaryEncoders.h"
#include "service_model/CompositeType.h"
#include "service_model/XmlValue.h"
#include "service_model/internal/NodeKinds.h"

namespace Vexlo {
namespace Framework {

// Every call is the twin of the TreeWriter call of the same name and reads the child that call
// wrote. Every fault raises ServiceModel::ServiceException with code kMalformedTree, `source`
// as its source and a description naming the position, the member's wire name and
// the kind expected. Names in the tree are never compared: the wire names given to the reader
// only describe the child in an error. Children after the last one read are ignored.
//
//   TreeReader tree(node, "BrowseService::StopBrowseIn::InitFrom");
//   m_ServiceId = tree.Number(kServiceId);
class TreeReader {
 public:
  using NodeKind = ServiceModel::Internal::NodeKind;

  // `node` must be a CompositeType; it stays the caller's. `source` must outlive the reader.
  TreeReader(ServiceModel::DataTypes::ServiceType* node, const char* source);

  // The value of the next child, a ScalarType<unsigned int>.
  unsigned int Number(const wchar_t* wireName);
  // The text of the next child, a ScalarType<std::wstring>.
  std::wstring Text(const wchar_t* wireName);
  // Reads `value` from the next child, which must be a node XmlValue accepts.
  void Xml(const wchar_t* wireName, ServiceModel::DataTypes::XmlValue& value);
  // Refills `map` from the next child, a DictionaryType (InitDictionary's errors pass).
  void Dictionary(const wchar_t* wireName, ServiceModel::DataTypes::Dictionary& map);
  // Refills the owning `collection` from the next child, a CompositeSequenceType; a record that
  // fails is reported with the collection's wire name and its position (InitCompositeSequence).
  template <typename Record>
  void Records(const wchar_t* wireName, std::vector<Record*>& collection) {
    ServiceModel::DataTypes::InitCompositeSequence(
        &Next<ServiceModel::DataTypes::CompositeSequenceType>(wireName,
                                                              NodeKind::CompositeSequence),
        collection, m_Source, wireName);
  }

  // The next child, of kind `Node`, which `kind` names in an error.
  template <typename Node>
  Node& Next(const wchar_t* wireName, NodeKind kind) {
    auto* node = dynamic_cast<Node*>(&Take(wireName, kind));
    if (node == nullptr) FailKind(wireName, kind);
    return *node;
  }

 private:
  ServiceModel::DataTypes::ServiceType& Take(const wchar_t* wireName, NodeKind kind);
  [[noreturn]] void FailKind(const wchar_t* wireName, NodeKind kind) const;
  [[noreturn]] void Fail(const std::wstring& what) const;

  const char* m_Source;
  ServiceModel::DataTypes::CompositeType* m_Root = nullptr;
  std::size_t m_Position = 0;
};

// Raises ServiceModel::ServiceException with code kMalformedTree, `source` as its source and
// `what` as its description.
[[noreturn]] void RaiseMalformed(const char* source, const std::wstring& what);

}  // namespace Framework
}  // namespace Vexlo

#endif  // VEXLOCOMMON_FRAMEWORK_TREE_READER_H_
