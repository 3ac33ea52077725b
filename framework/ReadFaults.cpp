#include "framework/ReadFaults.h"

#include <algorithm>

#include "service_model/internal/Utf8.h"

namespace Vexlo {
namespace Framework {

using ServiceModel::ServiceException;
using ServiceModel::Internal::NodeKind;
using ServiceModel::Internal::WideKindName;
using ServiceModel::Internal::Widen;

ServiceException MalformedFault(const char* source, const std::wstring& what) {
  return ServiceException(Widen(source) + L": " + what, source, ServiceModel::kMalformedTree);
}

std::wstring RootFault(bool null) {
  if (null) return L"the root node is null; expected " + WideKindName(NodeKind::Composite);
  return L"the root node is not a " + WideKindName(NodeKind::Composite);
}

std::wstring ChildFault(ChildProblem problem, std::size_t position, const wchar_t* wireName,
                        NodeKind kind) {
  std::wstring what = L"child " + std::to_wstring(position) + L" (" + wireName + L")";
  switch (problem) {
    case ChildProblem::Missing:
      return what + L" is missing; expected " + WideKindName(kind);
    case ChildProblem::Null:
      return what + L" is null; expected " + WideKindName(kind);
    case ChildProblem::OtherKind:
      break;
  }
  return what + L" is not a " + WideKindName(kind);
}

ServiceException DictionaryPartFault(const std::wstring& name, bool keys) {
  return MalformedFault(kInitDictionarySource,
                        L"dictionary \"" + name + (keys ? L"\" has no keys" : L"\" has no values") +
                            L" of kind " +
                            WideKindName(keys ? NodeKind::SequenceText : NodeKind::AnySequence));
}

ServiceException UnequalCountFault() {
  return ServiceException(L"The number of key and value elements must be equal",
                          kInitDictionarySource, ServiceModel::kUnequalKeyValueCount);
}

ServiceException ElementFault(const char* source, const wchar_t* wireName, std::size_t index,
                              const ServiceException& fault) {
  std::wstring what = fault.GetDescription();
  const std::string& inner = fault.GetSource();
  if (!inner.empty() && what.size() > inner.size() + 1 &&
      std::equal(inner.begin(), inner.end(), what.begin()) && what[inner.size()] == L':' &&
      what[inner.size() + 1] == L' ') {
    what.erase(0, inner.size() + 2);
  }
  return MalformedFault(
      source, std::wstring(wireName) + L" element " + std::to_wstring(index) + L": " + what);
}

}  // namespace Framework
}  // namespace Vexlo
