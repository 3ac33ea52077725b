// The base class of every message: a parameter name and the three virtual operations that
// carry a message to and from a type tree.
#ifndef SERVICE_MODEL_USER_PARAMETERS_H_
#define SERVICE_MODEL_USER_PARAMETERS_H_

#include <string>

#include "service_model/Export.h"

namespace ServiceModel {
namespace DataTypes {
class ServiceType;
}  // namespace DataTypes

namespace StubProxy {

// A message writes itself into a tree, reads itself back from one and clones itself:
//
//   BrowseService::StopBrowseIn request;
//   request.m_BrowseId = 3;
//   std::unique_ptr<DataTypes::ServiceType> tree(request.StoreTo(nullptr));
//   BrowseService::StopBrowseIn received;
//   received.InitFrom(tree.get());  // received.m_BrowseId == 3
class SERVICEMODEL_API UserParameters {
 public:
  // Construct and copy. Copying and assigning take the parameter name along.
  UserParameters();
  UserParameters(const UserParameters& other);
  UserParameters& operator=(const UserParameters& other);
  UserParameters(UserParameters&& other) noexcept;
  UserParameters& operator=(UserParameters&& other) noexcept;
  virtual ~UserParameters();

  void SetParamName(const std::wstring& name);
  const std::wstring& GetParamName() const noexcept { return m_ParamName; }

  // Clone: a new object of the same class, owned by the caller.
  virtual UserParameters* Copy() const = 0;

  // Store: a new tree whose root is named `name` (or the class's type name when `name` is
  // null), owned by the caller. The object is not changed.
  virtual DataTypes::ServiceType* StoreTo(const wchar_t* name) = 0;

  // Read: fills the object from the tree rooted at `node`, which stays the caller's and is
  // neither kept nor changed.
  virtual void InitFrom(DataTypes::ServiceType* node) = 0;

 protected:
  // For the swap of derived value classes.
  void SwapParamName(UserParameters& other) noexcept { m_ParamName.swap(other.m_ParamName); }

 private:
  std::wstring m_ParamName;
};

}  // namespace StubProxy
}  // namespace ServiceModel

#endif  // SERVICE_MODEL_USER_PARAMETERS_H_
