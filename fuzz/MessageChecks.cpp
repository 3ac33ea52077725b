/*
 * Runs one type tree through the InitFrom of the message classes and aborts on the first broken
 * rule. CheckEveryMessage takes the text of the tree, hands the same tree to Check for one class
 * after another, and compares the text again at the end. Check compares objects through Stored,
 * that is, by the text of the tree they store, so no class needs an equality operator.
 */
#include "fuzz/MessageChecks.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>

#include "module/MessageClasses.h"

namespace VexloFuzz {
namespace {

using ServiceModel::ServiceException;
using ServiceModel::DataTypes::ServiceType;
using ServiceModel::DataTypes::ToText;
using ServiceModel::StubProxy::UserParameters;

std::string Stored(UserParameters& message) {
  std::unique_ptr<ServiceType> tree(message.StoreTo(nullptr));
  return ToText(*tree);
}

template <typename Message>
void Check(ServiceType* tree) {
  const std::wstring& name = Message::m_TypeName;
  Message message;
  try {
    message.InitFrom(tree);
  } catch (const ServiceException& e) {
    // These two codes are the ordinary refusals; Fail does not return, so another code never
    // reaches the copy below.
    if (e.GetCode() != ServiceModel::kUnequalKeyValueCount &&
        e.GetCode() != ServiceModel::kMalformedTree) {
      Fail(name, "InitFrom raised a ServiceException of another code", e.what());
    }
    // Refused part-way: what was read so far must still store and copy.
    std::unique_ptr<UserParameters> copy(message.Copy());
    if (Stored(*copy) != Stored(message)) Fail(name, "a refused object copies unlike itself", "");
    return;
  } catch (const std::exception& e) {
    Fail(name, "InitFrom raised an exception other than ServiceException", e.what());
  } catch (...) {
    Fail(name, "InitFrom raised an exception other than ServiceException", "");
  }

  std::unique_ptr<ServiceType> first(message.StoreTo(nullptr));
  Message reread;
  try {
    reread.InitFrom(first.get());
  } catch (const std::exception& e) {
    Fail(name, "its own tree was refused", e.what());
  }
  const std::string expected = ToText(*first);
  if (Stored(reread) != expected) Fail(name, "what was read did not survive a round trip", "");
  // Tests assignment onto a default-built object; the refused path above tests Copy() instead.
  Message assigned;
  assigned = reread;
  if (Stored(assigned) != expected) Fail(name, "what was read did not survive a copy", "");
}

}  // namespace

void Fail(const std::wstring& where, const char* what, const char* detail) {
  // Reads the first character of detail, so pass an empty string, not null, for no detail.
  std::fprintf(stderr, "%ls: %s%s%s\n", where.c_str(), what, *detail ? ": " : "", detail);
  std::abort();
}

void CheckEveryMessage(ServiceType* tree) {
  // A null root has no text to compare, but the classes are still given it.
  const std::string before = tree ? ToText(*tree) : std::string();

  MessageClasses::ForEach([tree](auto c) { Check<typename decltype(c)::Type>(tree); });

  if (tree && ToText(*tree) != before) Fail(L"InitFrom", "changed the tree it read", "");
}

}  // namespace VexloFuzz
