#include "service_model/internal/NodeKinds.h"

#include <string>
#include <typeinfo>

#include "service_model/AnyTypeServiceType.h"
#include "service_model/CompositeSequenceType.h"
#include "service_model/CompositeType.h"
#include "service_model/DictionaryType.h"
#include "service_model/ScalarType.h"
#include "service_model/SequenceType.h"

namespace ServiceModel {
namespace Internal {
namespace {

using namespace DataTypes;

constexpr const char* kNames[kKnownKindCount + 1] = {
    "CompositeType",
    "ScalarType<unsigned int>",
    "ScalarType<int>",
    "ScalarType<bool>",
    "ScalarType<std::wstring>",
    "SequenceType<unsigned int>",
    "SequenceType<std::wstring>",
    "AnyTypeServiceType",
    "AnyTypeSequenceType",
    "DictionaryType",
    "CompositeSequenceType",
    "ServiceType",
};

template <typename Class>
NodeKind IfExactly(const ServiceType& node, NodeKind kind) {
  return typeid(node) == typeid(Class) ? kind : NodeKind::Unknown;
}

}  // namespace

const char* KindName(NodeKind kind) noexcept { return kNames[static_cast<std::size_t>(kind)]; }

NodeKind KindNamed(std::string_view name) noexcept {
  for (std::size_t i = 0; i < kKnownKindCount; ++i) {
    if (name == kNames[i]) return static_cast<NodeKind>(i);
  }
  return NodeKind::Unknown;
}

NodeKind KindOf(const ServiceType& node) noexcept {
  // The reported kind narrows the candidates to at most four classes.
  switch (node.GetType()) {
    case ParamType::Composite:
      return IfExactly<CompositeType>(node, NodeKind::Composite);
    case ParamType::Scalar: {
      const std::type_info& type = typeid(node);
      if (type == typeid(ScalarType<unsigned int>)) return NodeKind::ScalarUnsigned;
      if (type == typeid(ScalarType<int>)) return NodeKind::ScalarInt;
      if (type == typeid(ScalarType<bool>)) return NodeKind::ScalarBool;
      if (type == typeid(ScalarType<std::wstring>)) return NodeKind::ScalarText;
      return NodeKind::Unknown;
    }
    case ParamType::Sequence: {
      const std::type_info& type = typeid(node);
      if (type == typeid(SequenceType<unsigned int>)) return NodeKind::SequenceUnsigned;
      if (type == typeid(SequenceType<std::wstring>)) return NodeKind::SequenceText;
      return NodeKind::Unknown;
    }
    case ParamType::AnyTypeValue:
      return IfExactly<AnyTypeServiceType>(node, NodeKind::AnyValue);
    case ParamType::AnyTypeSequence:
      return IfExactly<AnyTypeSequenceType>(node, NodeKind::AnySequence);
    case ParamType::Dictionary:
      return IfExactly<DictionaryType>(node, NodeKind::Dictionary);
    case ParamType::CompositeSequence:
      return IfExactly<CompositeSequenceType>(node, NodeKind::CompositeSequence);
  }
  return NodeKind::Unknown;
}

}  // namespace Internal
}  // namespace ServiceModel
