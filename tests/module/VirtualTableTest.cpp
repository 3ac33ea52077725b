// The virtual table of every message class, read from the loaded library: offset and type
// information, then the class's own destructor (the Itanium ABI gives it two slots, complete
// and deleting), Copy, StoreTo and InitFrom, each the exported member of that name, and no
// further slot.
#include <cstddef>
#include <cstdint>
#include <string>

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <link.h>

#include "module/ModuleSymbols.h"

namespace {

using namespace ModuleSymbols;

class VirtualTableTest : public ::testing::TestWithParam<std::string> {
 protected:
  static void SetUpTestSuite() { library_ = dlopen(VEXLO_COMMON_FILE, RTLD_NOW | RTLD_LOCAL); }
  static void TearDownTestSuite() {
    if (library_ != nullptr) dlclose(library_);
    library_ = nullptr;
  }

  void SetUp() override { ASSERT_NE(library_, nullptr) << dlerror(); }

  static const void* Find(const std::string& mangled) {
    const void* address = dlsym(library_, mangled.c_str());
    EXPECT_NE(address, nullptr) << "not exported: " << Demangle(mangled);
    return address;
  }

  // The exported symbol at `address`, for the failure message.
  static std::string NameAt(const void* address) {
    Dl_info info{};
    if (dladdr(address, &info) == 0 || info.dli_sname == nullptr) return "(no symbol)";
    return Demangle(info.dli_sname);
  }

  static void* library_;
};

void* VirtualTableTest::library_ = nullptr;

TEST_P(VirtualTableTest, HoldsTheClassOwnFourOperationsAndNothingElse) {
  const std::string& name = GetParam();
  const void* table = Find("_ZTV" + NestedName(name));
  ASSERT_NE(table, nullptr);

  // The table's size, from its entry in the dynamic symbol table.
  Dl_info info{};
  void* extra = nullptr;
  ASSERT_NE(dladdr1(table, &info, &extra, RTLD_DL_SYMENT), 0);
  ASSERT_NE(extra, nullptr);
  const auto* entry = static_cast<const ElfW(Sym)*>(extra);

  struct Slot {
    const char* what;
    const void* expected;
  };
  const Slot slots[] = {
      {"offset to top", nullptr},
      {"type information", Find("_ZTI" + NestedName(name))},
      {"complete destructor", Find(Member("_ZN", name, "D1Ev"))},
      {"deleting destructor", Find(Member("_ZN", name, "D0Ev"))},
      {"Copy", Find(Member("_ZNK", name, "4CopyEv"))},
      {"StoreTo", Find(Member("_ZN", name, "7StoreToEPKw"))},
      {"InitFrom", Find(Member("_ZN", name, "8InitFromEPN12ServiceModel9DataTypes11ServiceTypeE"))},
  };
  constexpr std::size_t kSlots = sizeof slots / sizeof slots[0];
  EXPECT_EQ(entry->st_size, kSlots * sizeof(void*))
      << "the table has " << entry->st_size / sizeof(void*) << " slots, not " << kSlots;

  const void* const* table_slots = static_cast<const void* const*>(table);
  for (std::size_t i = 0; i < kSlots; ++i) {
    EXPECT_EQ(table_slots[i], slots[i].expected)
        << "slot " << i << " (" << slots[i].what << ") holds " << NameAt(table_slots[i]);
  }
}

INSTANTIATE_TEST_SUITE_P(AllMessages, VirtualTableTest, ::testing::ValuesIn(ClassNames()),
                         [](const ::testing::TestParamInfo<std::string>& param) {
                           return param.param;
                         });

}  // namespace
