#include "service_model/internal/NodeKinds.h"

#include <initializer_list>
#include <string>
#include <typeinfo>

#include "service_model/AnyTypeServiceType.h"
#include "service_model/CompositeSequenceType.h"
#include "service_model/CompositeType.h"
#include "service_model/DictionaryType.h"
#include "service_model/ScalarType.h"
#include "service_model/SequenceType.h"
#include "service_model/ServiceException.h"
#include "service_model/internal/QuotedInput.h"

namespace ServiceModel {
namespace Internal {
namespace {

using namespace DataTypes;

struct Candidate {
  // Refers to the object typeid yields, which lasts until the program ends, so a temporary
  // candidate list may hold it.
  const std::type_info& type;
  NodeKind kind;
};

// The kind of the candidate whose class `type` is. The objects are compared first: they are
// one object wherever the library's type information is shared, which spares comparing the
// names of every class that does not match.
NodeKind Match(const std::type_info& type, std::initializer_list<Candidate> candidates) {
  for (const Candidate& candidate : candidates) {
    if (&type == &candidate.type) return candidate.kind;
  }
  // One class can have several type_info objects across shared libraries, so different addresses
  // do not prove different classes.
  for (const Candidate& candidate : candidates) {
    if (type == candidate.type) return candidate.kind;
  }
  return NodeKind::Unknown;
}

}  // namespace

NodeKind KindNamed(std::string_view name) noexcept {
  // The bound leaves out the last entry, so "ServiceType" falls through to Unknown.
  // "ScalarType<int>" matches at index 2, which is ScalarInt.
  for (std::size_t i = 0; i < kKnownKindCount; ++i) {
    if (name == kKindNames[i]) return static_cast<NodeKind>(i);
  }
  return NodeKind::Unknown;
}

NodeKind KindOf(const ServiceType& node) noexcept {
  // The reported kind narrows the candidates to at most four classes.
  const std::type_info& type = typeid(node);
  switch (node.GetType()) {
    case ParamType::Composite:
      return Match(type, {{typeid(CompositeType), NodeKind::Composite}});
    case ParamType::Scalar:
      // A caller's class that reports Scalar matches none of these and comes out Unknown.
      return Match(type, {{typeid(ScalarType<unsigned int>), NodeKind::ScalarUnsigned},
                          {typeid(ScalarType<std::wstring>), NodeKind::ScalarText},
                          {typeid(ScalarType<int>), NodeKind::ScalarInt},
                          {typeid(ScalarType<bool>), NodeKind::ScalarBool}});
    case ParamType::Sequence:
      return Match(type, {{typeid(SequenceType<std::wstring>), NodeKind::SequenceText},
                          {typeid(SequenceType<unsigned int>), NodeKind::SequenceUnsigned}});
    case ParamType::AnyTypeValue:
      return Match(type, {{typeid(AnyTypeServiceType), NodeKind::AnyValue}});
    case ParamType::AnyTypeSequence:
      return Match(type, {{typeid(AnyTypeSequenceType), NodeKind::AnySequence}});
    case ParamType::Dictionary:
      return Match(type, {{typeid(DictionaryType), NodeKind::Dictionary}});
    case ParamType::CompositeSequence:
      return Match(type, {{typeid(CompositeSequenceType), NodeKind::CompositeSequence}});
  }
  return NodeKind::Unknown;
}

void RaiseUnexpectedNode(const char* source, const wchar_t* value, const ServiceType* node,
                         NodeKind expected) {
  const std::wstring what = node == nullptr
                                ? L": the node is null"
                                : L": node " + QuoteInput(node->GetName()) + L" is of another kind";
  throw ServiceException(value + what + L"; expected " + WideKindName(expected), source,
                         kMalformedTree);
}

}  // namespace Internal
}  // namespace ServiceModel
