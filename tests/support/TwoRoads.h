// The two roads between a message and its binary form, side by side, for the tests and the fuzz
// target that hold them to the same results: the tree road (StoreTo + EncodeBinary,
// DecodeBinary + InitFrom) and the direct one (VexloWire.h), which is the tree road plus one
// check: the root must bear the class's name. Whoever includes this compiles
// service_model/internal/QuotedInput.cpp, which words that fault.
#ifndef VEXLOCOMMON_TESTS_SUPPORT_TWO_ROADS_H_
#define VEXLOCOMMON_TESTS_SUPPORT_TWO_ROADS_H_

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>

#include <VexloWire.h>

#include "framework/ReadFaults.h"
#include "module/MessageClasses.h"

namespace TwoRoads {

// What a decode came to: the message's members rendered, or the error raised.
struct Outcome {
  bool accepted = false;
  std::string members;  // accepted: the message's tree, rendered
  long code = 0;        // refused: the ServiceException's
  std::string source;
  std::wstring description;
};

inline bool operator==(const Outcome& a, const Outcome& b) {
  return a.accepted == b.accepted && a.members == b.members && a.code == b.code &&
         a.source == b.source && a.description == b.description;
}

template <typename Message>
std::string Rendered(Message& message) {
  std::unique_ptr<ServiceModel::DataTypes::ServiceType> tree(message.StoreTo(nullptr));
  return ServiceModel::DataTypes::ToText(*tree);
}

inline Outcome Refused(const ServiceModel::ServiceException& e) {
  Outcome outcome;
  outcome.code = e.GetCode();
  outcome.source = e.GetSource();
  outcome.description = e.GetDescription();
  return outcome;
}

template <typename Message>
Outcome Accepted(Message& message) {
  Outcome outcome;
  outcome.accepted = true;
  outcome.members = Rendered(message);
  return outcome;
}

// InitFrom of a default Message on `tree`.
template <typename Message>
Outcome ReadTree(ServiceModel::DataTypes::ServiceType* tree) {
  Message message;
  try {
    message.InitFrom(tree);
  } catch (const ServiceModel::ServiceException& e) {
    return Refused(e);
  }
  return Accepted(message);
}

// "BrowseService::<Message>::DecodeBinary", the source of a root of another class.
template <typename Message>
std::string DecodeSource() {
  std::string source;
  MessageClasses::ForEach([&](auto c) {
    if (std::is_same_v<typename decltype(c)::Type, Message>)
      source = std::string("BrowseService::") + c.name + "::DecodeBinary";
  });
  return source;
}

// What the direct road comes to on the bytes of `tree`: the tree road, InitFrom, once the
// root's name is found to be the class's (which InitFrom never reads).
template <typename Message>
Outcome ReadTreeAs(ServiceModel::DataTypes::ServiceType* tree) {
  if (tree->GetName() != Message::m_TypeName) {
    return Refused(Vexlo::Framework::OtherRootFault(DecodeSource<Message>().c_str(),
                                                    tree->GetName(), Message::m_TypeName));
  }
  return ReadTree<Message>(tree);
}

// ReadTreeAs of the tree DecodeBinary makes of `bytes`.
template <typename Message>
Outcome ByTree(std::string_view bytes, const ServiceModel::DataTypes::WireLimits& limits = {}) {
  std::unique_ptr<ServiceModel::DataTypes::ServiceType> tree;
  try {
    tree = ServiceModel::DataTypes::DecodeBinary(bytes, limits);
  } catch (const ServiceModel::ServiceException& e) {
    return Refused(e);
  }
  return ReadTreeAs<Message>(tree.get());
}

// The direct DecodeBinary into `message`; `*untouched` tells whether a refusal left it as it
// was.
template <typename Message>
Outcome Direct(std::string_view bytes, Message& message, bool* untouched,
               const ServiceModel::DataTypes::WireLimits& limits = {}) {
  const std::string before = Rendered(message);
  const std::wstring name = message.GetParamName();
  *untouched = true;
  try {
    DecodeBinary(bytes, message, limits);
  } catch (const ServiceModel::ServiceException& e) {
    *untouched = Rendered(message) == before && message.GetParamName() == name;
    return Refused(e);
  }
  return Accepted(message);
}

// The tree road's bytes of `message`.
template <typename Message>
std::string TreeBytes(Message& message) {
  std::unique_ptr<ServiceModel::DataTypes::ServiceType> tree(message.StoreTo(nullptr));
  return ServiceModel::DataTypes::EncodeBinary(*tree);
}

}  // namespace TwoRoads

#endif  // VEXLOCOMMON_TESTS_SUPPORT_TWO_ROADS_H_
