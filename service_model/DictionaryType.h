/// \file
/// A node holding a keys node and a values node: the carrier of a named-value map.
#ifndef VEXLOCOMMON_SERVICE_MODEL_DICTIONARY_TYPE_H_
#define VEXLOCOMMON_SERVICE_MODEL_DICTIONARY_TYPE_H_

#include <memory>

#include "ServiceType.h"

namespace ServiceModel {
namespace DataTypes {

/// The dictionary does not look into its two nodes: which kinds they are and whether their
/// lengths agree is for the reader to check. A new dictionary holds neither.
class SERVICEMODEL_API DictionaryType : public ServiceType {
 public:
  /// A node named `name`, which it owns; empty.
  explicit DictionaryType(std::wstring name);
  /// Bearing the shared string for `name`.
  explicit DictionaryType(SharedName name) noexcept;
  ~DictionaryType() override;

  /// Each setter takes `node` over (freeing the node it replaces) once it returns; if it
  /// throws, the caller still owns `node`. A null node throws std::invalid_argument. The node
  /// the dictionary already holds there is kept as it is.
  ///@{
  void SetKeys(ServiceType* node);
  void SetValues(ServiceType* node);
  ///@}

  /// The nodes the dictionary owns, or null where none was set.
  ///@{
  ServiceType* GetKeys() const noexcept { return m_Keys.get(); }
  ServiceType* GetValues() const noexcept { return m_Values.get(); }
  ///@}

  ParamType GetType() const override;
  bool IsLeaf() const override;
  /// Frees both nodes.
  void Clear() override;
  /// How many of the two nodes are present.
  std::size_t Size() const override;
  ServiceType* Copy() const override;

 private:
  friend struct Internal::TreeWalk;

  /// Copies the node's own fields: the children are the walker's to copy.
  DictionaryType(const DictionaryType& other);

  std::unique_ptr<ServiceType> m_Keys;
  std::unique_ptr<ServiceType> m_Values;
};

}  // namespace DataTypes
}  // namespace ServiceModel

#endif  // VEXLOCOMMON_SERVICE_MODEL_DICTIONARY_TYPE_H_
