// The texts of the names the node library shares (SharedName), in one table for the nodes that
// bear them, the decoders that recognise them on the wire and the tree writer that gives them
// out. Private to the libraries: header-only, never installed.
#ifndef VEXLOCOMMON_SERVICE_MODEL_INTERNAL_SHARED_NAMES_H_
#define VEXLOCOMMON_SERVICE_MODEL_INTERNAL_SHARED_NAMES_H_

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "service_model/ServiceType.h"

namespace ServiceModel {
namespace Internal {

// In SharedName order.
inline constexpr std::wstring_view kSharedNameTexts[] = {L"value", L"item", L"keys", L"values",
                                                         L"PropertyBag"};
inline constexpr std::size_t kSharedNameCount =
    sizeof kSharedNameTexts / sizeof kSharedNameTexts[0];

// Whether `text` is one of the shared names, and which.
inline bool FindSharedName(std::wstring_view text, DataTypes::SharedName& shared) noexcept {
  for (std::size_t i = 0; i < kSharedNameCount; ++i) {
    if (text == kSharedNameTexts[i]) {
      shared = static_cast<DataTypes::SharedName>(i);
      return true;
    }
  }
  return false;
}

// The same for a name given as a C string; null is none of them.
inline bool FindSharedName(const wchar_t* text, DataTypes::SharedName& shared) noexcept {
  return text != nullptr && FindSharedName(std::wstring_view(text), shared);
}

// The same for `size` bytes of UTF-8: only ASCII names are shared, so bytes and units match
// one for one.
inline bool FindSharedName(const char* bytes, std::size_t size,
                           DataTypes::SharedName& shared) noexcept {
  for (std::size_t i = 0; i < kSharedNameCount; ++i) {
    const std::wstring_view name = kSharedNameTexts[i];
    std::size_t k = 0;
    while (k < size && k < name.size() && static_cast<wchar_t>(bytes[k]) == name[k]) ++k;
    if (k == size && k == name.size()) {
      shared = static_cast<DataTypes::SharedName>(i);
      return true;
    }
  }
  return false;
}

// A node's name as a decoder reads it: one of the names the node library shares, or a text of
// its own. The shared names are the ones every record repeats, so that a decoded tree
// allocates no more for them than the tree StoreTo made.
struct ReadName {
  bool shared = false;
  DataTypes::SharedName which = DataTypes::SharedName::Value;
  std::wstring own;

  // The name as a text of its own, for a node class that bears no shared name.
  std::wstring Own() && {
    if (shared) return std::wstring(kSharedNameTexts[static_cast<std::size_t>(which)]);
    return std::move(own);
  }
};

// A new node of class `Node` named `name`, made from `rest` after the name: with the shared
// name where the class can bear one.
template <typename Node, typename... Rest>
std::unique_ptr<Node> MakeNamed(ReadName& name, Rest... rest) {
  if constexpr (std::is_constructible_v<Node, DataTypes::SharedName, Rest...>) {
    if (name.shared) return std::make_unique<Node>(name.which, rest...);
  }
  return std::make_unique<Node>(std::move(name).Own(), rest...);
}

}  // namespace Internal
}  // namespace ServiceModel

#endif  // VEXLOCOMMON_SERVICE_MODEL_INTERNAL_SHARED_NAMES_H_
