// The faults a message's reader reports, worded once for both roads: the tree reader
// (InitFrom) and the byte reader (the direct DecodeBinary), which must refuse alike.
#ifndef VEXLOCOMMON_FRAMEWORK_READ_FAULTS_H_
#define VEXLOCOMMON_FRAMEWORK_READ_FAULTS_H_

#include <cstddef>
#include <string>

#include "service_model/ServiceException.h"
#include "service_model/internal/NodeKinds.h"
#include "service_model/internal/QuotedInput.h"

namespace Vexlo {
namespace Framework {

// A decode that names a class takes only a root that bears the class's name: the fault of a
// root named `root` where the class of type name `expected` was asked for, kMalformedTree
// from `source` (its "<Class>::DecodeBinary" or "<Class>::DecodeJson"), both names quoted as
// input texts are. Inline, and so usable beside the tree road too (the C interface, the tool),
// which compares the decoded tree's root name before InitFrom; the direct road compares
// before it raises what the shape of the tree would. Both come after the bytes' own faults.
inline ServiceModel::ServiceException OtherRootFault(const char* source, const std::wstring& root,
                                                     const std::wstring& expected) {
  return ServiceModel::ServiceException(L"the root is " + ServiceModel::Internal::QuoteInput(root) +
                                            L", not " +
                                            ServiceModel::Internal::QuoteInput(expected),
                                        source, ServiceModel::kMalformedTree);
}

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
