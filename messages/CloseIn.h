/// \file
/// The close request, naming its target by service, session and browse.
#ifndef VEXLOCOMMON_MESSAGES_CLOSE_IN_H_
#define VEXLOCOMMON_MESSAGES_CLOSE_IN_H_

#include <string>

#include "../module/Export.h"
#include "../service_model/UserParameters.h"

namespace ServiceModel {
namespace DataTypes {
class ServiceType;
}  // namespace DataTypes
}  // namespace ServiceModel

namespace BrowseService {

/// A message, under the contract on UserParameters; its tree is described in
/// internal/CloseInMembers.h.
class VEXLOCOMMON_API CloseIn : public ServiceModel::StubProxy::UserParameters {
 public:
  /// Construct, copy and assign, under the message contract.
  ///@{
  CloseIn();
  CloseIn(const CloseIn& other);
  ~CloseIn() override;
  CloseIn& operator=(const CloseIn& other);
  ///@}

  ServiceModel::StubProxy::UserParameters* Copy() const override;
  ServiceModel::DataTypes::ServiceType* StoreTo(const wchar_t* name) override;
  void InitFrom(ServiceModel::DataTypes::ServiceType* node) override;

  /// L"CloseIn": the parameter name of every CloseIn, and the name of the root of its tree
  /// unless StoreTo is given another.
  static std::wstring m_TypeName;

  /// The service's identifier (child "ServiceId").
  unsigned int m_ServiceId = 0;
  /// The session's identifier, within its service (child "SessionId").
  unsigned int m_SessionId = 0;
  /// The browse's identifier, within its session (child "BrowseId").
  unsigned int m_BrowseId = 0;
};

}  // namespace BrowseService

#endif  // VEXLOCOMMON_MESSAGES_CLOSE_IN_H_
