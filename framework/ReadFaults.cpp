/*
 * Composes the texts and codes of read faults and returns them as values, leaving the throw to the
 * caller. The root and child functions give bare text, which TreeReader passes through
 * RaiseMalformed to MalformedFault; the others return a finished ServiceException.
 */
#include "framework/ReadFaults.h"

#include "service_model/internal/QuotedInput.h"

namespace Vexlo {
namespace Framework {

using ServiceModel::ServiceException;
using ServiceModel::Internal::NodeKind;
using ServiceModel::Internal::WideKindName;

ServiceException MalformedFault(const char* source, const std::wstring& what) {
  return ServiceException(what, source, ServiceModel::kMalformedTree);
}

std::wstring RootFault(bool null) {
  if (null) return L"the root node is null; expected " + WideKindName(NodeKind::Composite);
  return L"the root node is not a " + WideKindName(NodeKind::Composite);
}

std::wstring ChildFault(ChildProblem problem, std::size_t position, const wchar_t* wireName,
                        NodeKind kind) {
  // `position` is printed as given, and TreeReader counts from zero, so its third child reads
  // "child 2". `wireName` must not be null, as it is appended as a C string.
  std::wstring what = L"child " + std::to_wstring(position) + L" (" + wireName + L")";
  switch (problem) {
    case ChildProblem::Missing:
      return what + L" is missing; expected " + WideKindName(kind);
    case ChildProblem::Null:
      return what + L" is null; expected " + WideKindName(kind);
    // Leaves for the return after the switch, which also covers a value outside the enumerators.
    case ChildProblem::OtherKind:
      break;
  }
  return what + L" is not a " + WideKindName(kind);
}

ServiceException DictionaryPartFault(const std::wstring& name, bool keys) {
  return MalformedFault(kInitDictionarySource,
                        L"dictionary " + ServiceModel::Internal::QuoteInput(name) +
                            (keys ? L" has no keys" : L" has no values") + L" of kind " +
                            WideKindName(keys ? NodeKind::SequenceText : NodeKind::AnySequence));
}

// Bypasses MalformedFault, which would set the code to kMalformedTree.
ServiceException UnequalCountFault() {
  return ServiceException(L"The number of key and value elements must be equal",
                          kInitDictionarySource, ServiceModel::kUnequalKeyValueCount);
}

// Keeps only the description of `fault`; its code and source are replaced.
ServiceException ElementFault(const char* source, const wchar_t* wireName, std::size_t index,
                              const ServiceException& fault) {
  return MalformedFault(source, std::wstring(wireName) + L" element " + std::to_wstring(index) +
                                    L": " + fault.GetDescription());
}

}  // namespace Framework
}  // namespace Vexlo
