/// \file
/// The base class of every message: a parameter name, the three virtual operations that
/// carry a message to and from a type tree, and the contract of the message classes.
#ifndef VEXLOCOMMON_SERVICE_MODEL_USER_PARAMETERS_H_
#define VEXLOCOMMON_SERVICE_MODEL_USER_PARAMETERS_H_

#include <string>

#include "Export.h"

namespace ServiceModel {
namespace DataTypes {
class ServiceType;
}  // namespace DataTypes

namespace StubProxy {

/// The base of every message class, and the contract all of them keep. A message class has
/// public data members, filled by the caller, a static std::wstring m_TypeName (its type name)
/// and the members below; its source describes its tree, the one thing that is its own, and its
/// header says what else is (a member it owns, an error of its own). XmlValue and AnyType
/// derive from this class as member values, not messages: their headers give their contracts.
///
/// ```
/// BrowseService::StopBrowseIn request;
/// request.m_BrowseId = 3;
/// std::unique_ptr<DataTypes::ServiceType> tree(request.StoreTo(nullptr));
/// BrowseService::StopBrowseIn received;
/// received.InitFrom(tree.get());  // received.m_BrowseId == 3
/// ```
///
/// The message contract:
/// - Construct. Every constructor, the copy constructor included, sets the parameter name to
///   m_TypeName. A default message holds zeros, empty texts and empty collections.
/// - Copy construct, Copy. Copies are deep: a copy shares nothing with its source. Copy()
///   returns a new object of the message's class, made by its copy constructor and owned by
///   the caller.
/// - Assign. operator= takes the source's members and its parameter name. It copies all that
///   can throw (std::bad_alloc) before it changes anything, so if it throws the object is left
///   unchanged; assigning an object to itself changes nothing.
/// - Store. StoreTo(name) returns a new tree owned by the caller: a CompositeType named `name`
///   (m_TypeName when `name` is null; an empty name stays empty) with one child per member in
///   the order the class's tree gives. The object is not changed.
/// - Read. InitFrom(node) reads the members by position from the children of `node`, which
///   stays the caller's and is neither kept nor changed. Names are not compared and children
///   after the last member are ignored. Members are assigned in order as they are read: after
///   an error the members before the fault hold their new values and the rest keep theirs.
/// - Fail. A tree of another shape raises ServiceException kMalformedTree (202) with the
///   source "BrowseService::<class>::InitFrom" and a description naming the position, the
///   member's wire name and the kind expected (what() puts the source before it), such as
///   "child 3 (BrowseParameters) is not a ScalarType<std::wstring>". A null `node` or a root
///   that is not a CompositeType raises it before anything changes; a missing, null or
///   other-kind child raises it at that child. A member that reads the inside of its own
///   child (a property bag, a record collection) has errors of its own, which its class's
///   header names.
/// - Own. A message owns every node and record its members point to and holds no pointer into
///   a tree it stored or read. Distinct objects may be used on distinct threads at once.
class SERVICEMODEL_API UserParameters {
 public:
  /// Construct and copy. Copying and assigning take the parameter name along.
  ///@{
  UserParameters();
  UserParameters(const UserParameters& other);
  UserParameters& operator=(const UserParameters& other);
  UserParameters(UserParameters&& other) noexcept;
  UserParameters& operator=(UserParameters&& other) noexcept;
  ///@}
  virtual ~UserParameters();

  /// The parameter name: m_TypeName for a message, unless set otherwise.
  ///@{
  void SetParamName(const std::wstring& name);
  const std::wstring& GetParamName() const noexcept { return m_ParamName; }
  ///@}

  /// Clone: a new object of the same class, owned by the caller.
  virtual UserParameters* Copy() const = 0;

  /// Store: a new tree whose root is named `name` (or the class's type name when `name` is
  /// null), owned by the caller. The object is not changed.
  virtual DataTypes::ServiceType* StoreTo(const wchar_t* name) = 0;

  /// Read: fills the object from the tree rooted at `node`, which stays the caller's and is
  /// neither kept nor changed.
  virtual void InitFrom(DataTypes::ServiceType* node) = 0;

 protected:
  /// For the swap of derived value classes.
  void SwapParamName(UserParameters& other) noexcept { m_ParamName.swap(other.m_ParamName); }

 private:
  std::wstring m_ParamName;
};

}  // namespace StubProxy
}  // namespace ServiceModel

#endif  // VEXLOCOMMON_SERVICE_MODEL_USER_PARAMETERS_H_
