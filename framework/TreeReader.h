// Reads the children of one message's tree by position, checking each before it is used.
#ifndef FRAMEWORK_TREE_READER_H_
#define FRAMEWORK_TREE_READER_H_

#include <cstddef>
#include <string>

#include "service_model/CompositeType.h"

namespace Vexlo {
namespace Framework {

// Every fault raises ServiceModel::ServiceException with code kMalformedTree, `source` as its
// source and a description naming the source, the position, the member's wire name and the
// kind expected. Names in the tree are never compared: the wire names given to the reader
// only describe the child in an error. Children after the last one read are ignored.
//
//   TreeReader tree(node, "BrowseService::StopBrowseIn::InitFrom");
//   m_ServiceId = tree.Number(kServiceId);
class TreeReader {
 public:
  // `node` must be a CompositeType; it stays the caller's. `source` must outlive the reader.
  TreeReader(ServiceModel::DataTypes::ServiceType* node, const char* source);

  // The value of the next child, a ScalarType<unsigned int>.
  unsigned int Number(const wchar_t* wireName);
  // The text of the next child, a ScalarType<std::wstring>.
  std::wstring Text(const wchar_t* wireName);
  // The next child, of any kind.
  ServiceModel::DataTypes::ServiceType& Any(const wchar_t* wireName);
  // The next child, of kind `Node`; `kindName` names that kind in an error.
  template <typename Node>
  Node& Next(const wchar_t* wireName, const wchar_t* kindName) {
    auto* node = dynamic_cast<Node*>(&Take(wireName, kindName));
    if (node == nullptr) FailKind(wireName, kindName);
    return *node;
  }

 private:
  ServiceModel::DataTypes::ServiceType& Take(const wchar_t* wireName, const wchar_t* kindName);
  [[noreturn]] void FailKind(const wchar_t* wireName, const wchar_t* kindName) const;
  [[noreturn]] void Fail(const std::wstring& what) const;

  const char* m_Source;
  ServiceModel::DataTypes::CompositeType* m_Root = nullptr;
  std::size_t m_Position = 0;
};

// Raises ServiceModel::ServiceException with code kMalformedTree, `source` as its source and
// the description "<source>: <what>".
[[noreturn]] void RaiseMalformed(const char* source, const std::wstring& what);

}  // namespace Framework
}  // namespace Vexlo

#endif  // FRAMEWORK_TREE_READER_H_
