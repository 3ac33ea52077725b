// Freeing and copying whole type trees without recursing along their depth: the node
// classes' destructors and Copy overrides hand their work to these, which keep what is left
// to do on the heap, so that a tree as deep as a caller can build costs no more stack than a
// flat one. Private to the node library, and the one friend of every node class, whose
// members it reaches directly.
#ifndef VEXLOCOMMON_SERVICE_MODEL_INTERNAL_TREE_WALK_H_
#define VEXLOCOMMON_SERVICE_MODEL_INTERNAL_TREE_WALK_H_

#include <memory>
#include <vector>

#include "service_model/internal/NodeKinds.h"

namespace ServiceModel {
namespace DataTypes {
class AnyTypeServiceType;
class CompositeType;
class ServiceType;
}  // namespace DataTypes

namespace Internal {

struct TreeWalk {
  // Frees `node` (null is skipped) and everything below it. Each node of a library class has
  // its children unlinked before it is deleted, so that its own destructor finds none: a
  // container's whole vector of children changes hands, nothing is copied, and the walk
  // itself needs only a short stack of what is left, as long as the tree is deep. A node of a class
  // of the caller's own is deleted as it is. Where the list of what is left cannot grow
  // (std::bad_alloc), the node keeps its children and its destructor frees them, one level deeper
  // on the stack: memory runs short, the tree still goes.
  static void Free(DataTypes::ServiceType* node) noexcept;
  // Frees every node of `nodes` (null is skipped) with everything below it, and empties it.
  static void FreeAll(std::vector<DataTypes::ServiceType*>& nodes) noexcept;
  static void FreeAll(std::vector<DataTypes::CompositeType*>& nodes) noexcept;
  static void FreeAll(std::vector<DataTypes::AnyTypeServiceType*>& nodes) noexcept;

  // A deep copy of `root`, a node whose class is, or derives from, the container class of
  // `kind`: that class's copy constructor copies the root's own fields, and the children
  // follow level by level, each node of a library class copied by its class's copy
  // constructor and attached to its copied parent, each node of a caller's class by its own
  // Copy. If a step throws, what was copied is freed and `root` is untouched.
  static DataTypes::ServiceType* Copy(const DataTypes::ServiceType& root, NodeKind kind);

 private:
  struct Step;
  struct Pending;

  template <typename T>
  static void FreeList(std::vector<T*>& nodes) noexcept;
  static void Free(Pending& pending, DataTypes::ServiceType* node) noexcept;
  static void Unlink(DataTypes::ServiceType& node, Pending& pending,
                     DataTypes::ServiceType*& next) noexcept;
  // Whether `node`, of the container class of `kind` or derived from it, holds any node.
  static bool HoldsNodes(const DataTypes::ServiceType& node, NodeKind kind) noexcept;
  static DataTypes::ServiceType* CopyOwnFields(const DataTypes::ServiceType& node, NodeKind kind);
  static void CopyChildren(const Step& step, std::vector<Step>& steps);
  template <typename T>
  static void CopyElements(const std::vector<T*>& from, std::vector<T*>& to,
                           std::vector<Step>& steps, const char* what);
  static DataTypes::ServiceType* CopyChild(const DataTypes::ServiceType* child,
                                           std::vector<Step>& steps,
                                           std::unique_ptr<DataTypes::ServiceType>& slot);
};

}  // namespace Internal
}  // namespace ServiceModel

#endif  // VEXLOCOMMON_SERVICE_MODEL_INTERNAL_TREE_WALK_H_
