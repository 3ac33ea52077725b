// The message classes in one list, for the code that works on every one of them: the tests,
// the fuzz targets, the benchmarks, vexlo-tree and the C interface (whose class numbers are
// the positions in kAll). Internal to this source tree: the library neither compiles nor
// installs it.
//
// A new class: its header and source in messages/ (and messages/CMakeLists.txt), its type
// name in TypeNames.cpp, its include in VexloCommon.h, one line at the end of kAll below and
// its Fill in tests/support/MessageFill.h; its number in c/vexlo_c.h and its members in
// c/vexlo_c.cpp (FieldsOf); its dataclass in python/vexlo/_messages.py, in the same place, and
// its filled value in tests/python/fixtures.py; then write the golden files (write_golden) and
// the fuzz seeds (seed_corpus) again.
#ifndef VEXLOCOMMON_MODULE_MESSAGE_CLASSES_H_
#define VEXLOCOMMON_MODULE_MESSAGE_CLASSES_H_

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <vector>

#include "VexloCommon.h"

namespace MessageClasses {

// One class of the list: its type, and its name as its m_TypeName holds it (ASCII). The name
// is spelled out for what does not link the library: the module tests, which build the
// classes' symbols from it, and tests/module/DllExportTable.cmake, which reads the lines of
// kAll. A test holds each name to the class's m_TypeName.
template <typename Message>
struct Class {
  using Type = Message;
  const char* name;
};

// The classes, in a fixed order: the fuzz target's byte form picks a class by its position
// (fuzz/TreeCodec.h), and its seeds hold those positions. New classes go at the end, one
// entry to a line.
inline constexpr std::tuple kAll{
    Class<BrowseService::ServiceCreateIn>{"ServiceCreateIn"},
    Class<BrowseService::SessionOpenIn>{"SessionOpenIn"},
    Class<BrowseService::StartBrowseIn>{"StartBrowseIn"},
    Class<BrowseService::StopBrowseIn>{"StopBrowseIn"},
    Class<BrowseService::CloseIn>{"CloseIn"},
    Class<BrowseService::ServerStatusOut>{"ServerStatusOut"},
    Class<BrowseService::SessionStatusOut>{"SessionStatusOut"},
    Class<BrowseService::BrowseStatusOut>{"BrowseStatusOut"},
    Class<BrowseService::PortInfo>{"PortInfo"},
    Class<BrowseService::BrowseResponseOut>{"BrowseResponseOut"},
};

using List = std::remove_const_t<decltype(kAll)>;

inline constexpr std::size_t kCount = std::tuple_size_v<List>;

// Calls `f` with the Class of each class in turn, in the list's order:
//   MessageClasses::ForEach([](auto c) { using M = typename decltype(c)::Type; ... });
template <typename F>
void ForEach(F&& f) {
  std::apply([&f](auto... classes) { (f(classes), ...); }, kAll);
}

namespace Detail {
template <template <typename...> class Template, typename Classes>
struct ApplyTo;
template <template <typename...> class Template, typename... Classes>
struct ApplyTo<Template, std::tuple<Classes...>> {
  using Type = Template<typename Classes::Type...>;
};
}  // namespace Detail

// Template<the classes...>, e.g. Apply<::testing::Types> for GoogleTest's typed suites.
template <template <typename...> class Template>
using Apply = typename Detail::ApplyTo<Template, List>::Type;

// The classes' names, in the list's order.
inline std::vector<std::string> Names() {
  std::vector<std::string> names;
  ForEach([&names](auto c) { names.emplace_back(c.name); });
  return names;
}

// A default-constructed message of the class at `index`, or of the class named `name`,
// owned by the caller; null for an index past the list or a name of none of them.
inline std::unique_ptr<ServiceModel::StubProxy::UserParameters> Make(std::size_t index) {
  std::unique_ptr<ServiceModel::StubProxy::UserParameters> made;
  std::size_t at = 0;
  ForEach([&](auto c) {
    if (at++ == index) made = std::make_unique<typename decltype(c)::Type>();
  });
  return made;
}
inline std::unique_ptr<ServiceModel::StubProxy::UserParameters> Make(std::string_view name) {
  std::unique_ptr<ServiceModel::StubProxy::UserParameters> made;
  ForEach([&](auto c) {
    if (name == c.name) made = std::make_unique<typename decltype(c)::Type>();
  });
  return made;
}

}  // namespace MessageClasses

#endif  // VEXLOCOMMON_MODULE_MESSAGE_CLASSES_H_
