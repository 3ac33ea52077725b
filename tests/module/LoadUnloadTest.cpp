// Loading, unloading and loading again, in a process that does not link the library (a
// process that links it keeps it loaded to the end). Loading alone must give every type name
// its value, before any message exists; unloading must take the library, and the
// ServiceModel library it brought, out of the process, so that nothing of it pins itself.
#include <string>
#include <vector>

#include <dlfcn.h>
#include <gtest/gtest.h>

#include "module/ModuleSymbols.h"

namespace {

using namespace ModuleSymbols;

bool IsLoaded(const char* file) {
  void* handle = dlopen(file, RTLD_NOW | RTLD_NOLOAD);
  if (handle == nullptr) return false;
  dlclose(handle);  // drops the reference that RTLD_NOLOAD has just taken
  return true;
}

// The value of every m_TypeName as the loaded library holds it, or a note of what is missing.
std::vector<std::wstring> ReadTypeNames(void* library) {
  std::vector<std::wstring> names;
  for (const std::string& name : ClassNames()) {
    // A std::wstring carries the ABI tag of the C++11 strings in its mangled name.
    const std::string symbol = Member("_ZN", name, "10m_TypeNameB5cxx11E");
    const auto* value = static_cast<const std::wstring*>(dlsym(library, symbol.c_str()));
    names.push_back(value != nullptr
                        ? *value
                        : L"(no symbol " + std::wstring(symbol.begin(), symbol.end()) + L")");
  }
  return names;
}

TEST(LoadUnloadTest, LoadGivesTheTypeNamesAndUnloadRemovesTheLibrary) {
  std::vector<std::wstring> expected;
  for (const std::string& name : ClassNames()) expected.emplace_back(name.begin(), name.end());

  ASSERT_FALSE(IsLoaded(VEXLO_COMMON_FILE)) << "the test must not link the library";
  for (int round = 1; round <= 2; ++round) {
    SCOPED_TRACE("load " + std::to_string(round));
    void* library = dlopen(VEXLO_COMMON_FILE, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    EXPECT_TRUE(IsLoaded(VEXLO_SERVICE_MODEL_FILE));
    EXPECT_EQ(ReadTypeNames(library), expected);

    ASSERT_EQ(dlclose(library), 0) << dlerror();
    EXPECT_FALSE(IsLoaded(VEXLO_COMMON_FILE)) << "libVexloCommon stayed loaded";
    EXPECT_FALSE(IsLoaded(VEXLO_SERVICE_MODEL_FILE)) << "libServiceModel stayed loaded";
  }
}

}  // namespace
