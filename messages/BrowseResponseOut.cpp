// Tree of a BrowseResponseOut, as StoreTo writes it and InitFrom reads it by position:
//   CompositeType <the given name, or m_TypeName>
//     ScalarType<unsigned int> "ServiceId"
//     ScalarType<unsigned int> "SessionId"
//     ScalarType<unsigned int> "BrowseId"
//     CompositeSequenceType "PortCollection", prototype a new PortInfo, one CompositeType
//       "item" per record (framework/CollectionEncoders.h; each item a PortInfo's tree)
#include "messages/BrowseResponseOut.h"

#include <memory>
#include <stdexcept>
#include <string>

#include "framework/CollectionEncoders.h"
#include "framework/TreeReader.h"
#include "framework/TreeWriter.h"
#include "framework/WireNames.h"

namespace BrowseService {

using namespace Vexlo::Framework;
using ServiceModel::DataTypes::CompositeSequenceType;
using ServiceModel::DataTypes::ServiceType;
using ServiceModel::Internal::DeleteAll;

namespace {

// Deep copies of the records; a null one is refused by its position.
std::vector<PortInfo*> CopyRecords(const std::vector<PortInfo*>& source) {
  return ServiceModel::Internal::CopyAll(source, "BrowseService::BrowseResponseOut");
}

}  // namespace

BrowseResponseOut::BrowseResponseOut() : UserParameters() { SetParamName(m_TypeName); }

BrowseResponseOut::BrowseResponseOut(const BrowseResponseOut& other)
    : UserParameters(),
      m_ServiceId(other.m_ServiceId),
      m_SessionId(other.m_SessionId),
      m_BrowseId(other.m_BrowseId) {
  SetParamName(m_TypeName);
  // Filled last, after the parameter name; CopyRecords frees its copies if it throws, since
  // the destructor does not run for an object whose constructor failed.
  m_PortCollection = CopyRecords(other.m_PortCollection);
}

BrowseResponseOut::~BrowseResponseOut() { DeleteAll(m_PortCollection); }

// The copies come first, so that a throw leaves the object as it was.
BrowseResponseOut& BrowseResponseOut::operator=(const BrowseResponseOut& other) {
  if (this == &other) return *this;  // keeps the very records, not copies of them
  std::vector<PortInfo*> copies = CopyRecords(other.m_PortCollection);
  try {
    UserParameters::operator=(other);
  } catch (...) {
    DeleteAll(copies);
    throw;
  }
  m_ServiceId = other.m_ServiceId;
  m_SessionId = other.m_SessionId;
  m_BrowseId = other.m_BrowseId;
  m_PortCollection.swap(copies);
  DeleteAll(copies);
  return *this;
}

ServiceModel::StubProxy::UserParameters* BrowseResponseOut::Copy() const {
  return new BrowseResponseOut(*this);
}

ServiceType* BrowseResponseOut::StoreTo(const wchar_t* name) {
  TreeWriter tree(name, m_TypeName, 4);
  tree.Number(kServiceId, m_ServiceId)
      .Number(kSessionId, m_SessionId)
      .Number(kBrowseId, m_BrowseId);
  tree.Adopt(std::unique_ptr<ServiceType>(ServiceModel::DataTypes::StoreCompositeSequence(
      kPortCollection, std::make_unique<PortInfo>(), m_PortCollection.begin(),
      m_PortCollection.end())));
  return tree.Release();
}

void BrowseResponseOut::InitFrom(ServiceType* node) {
  TreeReader tree(node, "BrowseService::BrowseResponseOut::InitFrom");
  m_ServiceId = tree.Number(kServiceId);
  m_SessionId = tree.Number(kSessionId);
  m_BrowseId = tree.Number(kBrowseId);
  tree.Records(kPortCollection, m_PortCollection);
}

}  // namespace BrowseService
