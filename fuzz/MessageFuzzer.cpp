// The fuzz target: its input decodes into a type tree of any shape (fuzz/TreeCodec.h), which
// every message class reads. A class either accepts the tree, and then what it read must
// survive storing, reading back, storing again and copying unchanged; or refuses it with
// ServiceModel::ServiceException of code 201 or 202 and nothing else, and stays usable.
// The tree itself must come out of every InitFrom unchanged.
//
// Any other outcome aborts, which the fuzzing engine (or the replay main) reports as a crash.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <string>

#include "fuzz/TreeCodec.h"
#include <VexloCommon.h>

namespace {

using ServiceModel::ServiceException;
using ServiceModel::DataTypes::ServiceType;
using ServiceModel::DataTypes::ToText;
using ServiceModel::StubProxy::UserParameters;

[[noreturn]] void Fail(const std::wstring& typeName, const char* what, const char* detail) {
  std::fprintf(stderr, "%ls: %s%s%s\n", typeName.c_str(), what, *detail ? ": " : "", detail);
  std::abort();
}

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
  Message assigned;
  assigned = reread;
  if (Stored(assigned) != expected) Fail(name, "what was read did not survive a copy", "");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::unique_ptr<ServiceType> tree = VexloFuzz::DecodeTree(data, size);
  const std::string before = tree ? ToText(*tree) : std::string();

  Check<BrowseService::ServiceCreateIn>(tree.get());
  Check<BrowseService::SessionOpenIn>(tree.get());
  Check<BrowseService::StartBrowseIn>(tree.get());
  Check<BrowseService::StopBrowseIn>(tree.get());
  Check<BrowseService::CloseIn>(tree.get());
  Check<BrowseService::ServerStatusOut>(tree.get());
  Check<BrowseService::SessionStatusOut>(tree.get());
  Check<BrowseService::BrowseStatusOut>(tree.get());
  Check<BrowseService::PortInfo>(tree.get());
  Check<BrowseService::BrowseResponseOut>(tree.get());

  if (tree && ToText(*tree) != before) Fail(L"InitFrom", "changed the tree it read", "");
  return 0;
}
