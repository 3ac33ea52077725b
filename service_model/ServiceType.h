/// \file
/// The base of every node of a type tree.
#ifndef VEXLOCOMMON_SERVICE_MODEL_SERVICE_TYPE_H_
#define VEXLOCOMMON_SERVICE_MODEL_SERVICE_TYPE_H_

#include <cstddef>
#include <string>

#include "Export.h"

namespace ServiceModel {
namespace Internal {
struct TreeWalk;
}  // namespace Internal

namespace DataTypes {

/// The kind of a node, as GetType() reports it. A scalar or a sequence of values reports its
/// kind here and its value type through its class (ScalarType<T>, SequenceType<T>).
enum class ParamType {
  Composite,          // CompositeType: named children of any kind
  Scalar,             // ScalarType<T>: one value
  Sequence,           // SequenceType<T>: a vector of values
  AnyTypeValue,       // AnyTypeServiceType: wraps at most one node
  AnyTypeSequence,    // AnyTypeSequenceType: AnyTypeServiceType elements
  Dictionary,         // DictionaryType: a keys node and a values node
  CompositeSequence,  // CompositeSequenceType: CompositeType elements and a prototype
};

/// The names that recur in every record of a message's tree: the library holds one string of
/// each, for as long as it is loaded, and every node made with one of these shares it instead
/// of owning a copy. The strings never change, so nodes on any thread read them freely.
enum class SharedName : unsigned char {
  Value,        // L"value", each wrapper of a dictionary's values
  Item,         // L"item", each element of a record collection
  Keys,         // L"keys", a dictionary's keys
  Values,       // L"values", a dictionary's values
  PropertyBag,  // L"PropertyBag"
};

/// A named node of a type tree. Nodes are made with new and owned by exactly one holder: the
/// caller that made them, or the parent they were handed to. Destroying a node through this
/// class destroys everything it owns.
///
/// Classes derive from ServiceType with run-time type information: readers find a node's class
/// with dynamic_cast.
///
/// Freeing, copying and rendering a tree of the library's classes take no stack in proportion
/// to its depth: a tree may be as deep as memory allows. A node class of the caller's own is
/// freed and copied by its own destructor and Copy.
class SERVICEMODEL_API ServiceType {
 public:
  /// The node owns its name.
  explicit ServiceType(std::wstring name);
  /// The node bears the library's shared string for `name`.
  explicit ServiceType(SharedName name) noexcept;
  ServiceType& operator=(const ServiceType&) = delete;

  /// Frees the node and all it owns.
  virtual ~ServiceType();
  /// The node's kind, which tells the class it is of (for a scalar or a sequence of values,
  /// all but the value type).
  virtual ParamType GetType() const = 0;
  /// True for nodes that hold values and no other nodes.
  virtual bool IsLeaf() const = 0;
  /// Drops the content: children, elements or values; a scalar goes back to its type's default.
  virtual void Clear() = 0;
  /// The number of children, elements or values a node holds (a scalar holds one).
  virtual std::size_t Size() const = 0;
  /// A deep, independent copy, owned by the caller.
  virtual ServiceType* Copy() const = 0;

  /// The node's name, owned or shared.
  const std::wstring& GetName() const noexcept { return *m_Name; }

 protected:
  /// A copy owns a copy of an owned name and shares a shared one.
  ServiceType(const ServiceType& other);

 private:
  std::wstring m_OwnName;      // empty when the name is shared
  const std::wstring* m_Name;  // &m_OwnName, or the shared string
};

}  // namespace DataTypes
}  // namespace ServiceModel

#endif  // VEXLOCOMMON_SERVICE_MODEL_SERVICE_TYPE_H_
