// The faults a message's reader reports, worded once for both roads: the tree reader
// (InitFrom) and the byte reader (the direct DecodeBinary), which must refuse alike.
#ifndef VEXLOCOMMON_FRAMEWORK_READ_FAULTS_H_
#define VEXLOCOMMON_FRAMEWORK_READ_FAULTS_H_

#include <cstddef>
#include <string>

#include "service_model/ServiceException.h"
#include "service_model/internal/NodeKinds.h"

namespace Vexlo {
namespace Framework {

// ServiceException kMalformedTree from `source`, described `what`.
ServiceModel::ServiceException MalformedFault(const char* source, const std::wstring& what);

// What is wrong with a message's root: null, or not a CompositeType.
std::wstring RootFault(bool null);

// What is wrong with the child at `position`, which carries the member `wireName` and must be
// of `kind`.
enum class ChildProblem { Missing, Null, OtherKind };
std::wstring ChildFault(ChildProblem problem, std::size_t position, const wchar_t* wireName,
                        ServiceModel::Internal::NodeKind kind);

// The source of the dictionary reader's faults.
inline constexpr char kInitDictionarySource[] = "ServiceModel::DataTypes::InitDictionary";

// The dictionary named `name` (quoted as input texts are) has no keys (`keys`) or no values of
// the kind they must be.
ServiceModel::ServiceException DictionaryPartFault(const std::wstring& name, bool keys);

// The one error of the system's own, kUnequalKeyValueCount: "The number of key and value
// elements must be equal".
ServiceModel::ServiceException UnequalCountFault();

// The kMalformedTree fault `fault` of element `index` of the record collection `wireName`,
// from `source`: "<wireName> element <index>: <the fault's description>".
ServiceModel::ServiceException ElementFault(const char* source, const wchar_t* wireName,
                                            std::size_t index,
                                            const ServiceModel::ServiceException& fault);

}  // namespace Framework
}  // namespace Vexlo

#endif  // VEXLOCOMMON_FRAMEWORK_READ_FAULTS_H_
