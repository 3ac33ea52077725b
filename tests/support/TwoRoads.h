// The two roads between a message and its binary form, side by side, for the tests and the fuzz
// target that hold them to the same results: the tree road (StoreTo + EncodeBinary,
// DecodeBinary + InitFrom) and the direct one (VexloWire.h).
#ifndef VEXLOCOMMON_TESTS_SUPPORT_TWO_ROADS_H_
#define VEXLOCOMMON_TESTS_SUPPORT_TWO_ROADS_H_

#include <memory>
#include <string>
#include <string_view>

#include <VexloWire.h>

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

// InitFrom of a default Message on the tree DecodeBinary makes of `bytes`.
template <typename Message>
Outcome ByTree(std::string_view bytes, const ServiceModel::DataTypes::WireLimits& limits = {}) {
  std::unique_ptr<ServiceModel::DataTypes::ServiceType> tree;
  try {
    tree = ServiceModel::DataTypes::DecodeBinary(bytes, limits);
  } catch (const ServiceModel::ServiceException& e) {
    return Refused(e);
  }
  return ReadTree<Message>(tree.get());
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
