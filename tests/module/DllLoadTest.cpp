// The DLLs as a Windows caller sees them at run time: VexloCommon.dll's type names exist as
// soon as it is loaded, its own entry runs, unloading really unloads it and a second load
// builds the same names; every DLL carries its version resource. The test links no DLL of
// ours, so that FreeLibrary can take VexloCommon.dll out of the process; it finds them next to
// itself.
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <windows.h>

#include "VexloCommonVersion.h"
#include "module/MessageClasses.h"

namespace {

const wchar_t kDll[] = L"VexloCommon.dll";

// The exported name of BrowseService::<name>::m_TypeName, a std::wstring with the ABI tag of
// the C++11 string.
std::string TypeNameSymbol(const std::string& name) {
  return "_ZN13BrowseService" + std::to_string(name.size()) + name + "10m_TypeNameB5cxx11E";
}

// The type names as the loaded DLL holds them; an empty text for a name it does not export.
std::vector<std::wstring> ReadTypeNames(HMODULE dll) {
  std::vector<std::wstring> names;
  for (const std::string& name : MessageClasses::Names()) {
    FARPROC address = GetProcAddress(dll, TypeNameSymbol(name).c_str());
    const std::wstring* value = nullptr;
    // The export is data; GetProcAddress hands every export out as a function pointer.
    static_assert(sizeof address == sizeof value, "");
    std::memcpy(&value, &address, sizeof value);
    names.push_back(value != nullptr ? *value : std::wstring());
  }
  return names;
}

std::vector<std::wstring> ExpectedTypeNames() {
  std::vector<std::wstring> names;
  for (const std::string& name : MessageClasses::Names()) {
    names.emplace_back(name.begin(), name.end());
  }
  return names;
}

TEST(DllLoadTest, TypeNamesAreSetAtLoadAndRebuiltByAReload) {
  ASSERT_EQ(GetModuleHandleW(kDll), nullptr) << "loaded before the test loads it";
  for (int load = 1; load <= 2; ++load) {
    SCOPED_TRACE("load " + std::to_string(load));
    SetLastError(ERROR_SUCCESS);
    HMODULE dll = LoadLibraryW(kDll);
    ASSERT_NE(dll, nullptr) << "LoadLibraryW failed with error " << GetLastError();
    // The one trace our entry leaves: the loader refuses its DisableThreadLibraryCalls for a
    // module with a static TLS directory, which every MinGW-w64 DLL has, and a successful load
    // keeps that error. The runtime's default entry, which would silently take the place of an
    // entry of the wrong signature, calls nothing and leaves ERROR_SUCCESS.
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
    EXPECT_EQ(ReadTypeNames(dll), ExpectedTypeNames());
    ASSERT_TRUE(FreeLibrary(dll));
    EXPECT_EQ(GetModuleHandleW(kDll), nullptr) << "still loaded after FreeLibrary";
  }
}

// The text of one string of a version resource's US English, Unicode block.
std::wstring VersionString(const std::vector<char>& resource, const std::wstring& key) {
  void* value = nullptr;
  UINT size = 0;
  const std::wstring path = L"\\StringFileInfo\\040904B0\\" + key;
  if (!VerQueryValueW(resource.data(), path.c_str(), &value, &size) || size == 0) return L"";
  return static_cast<const wchar_t*>(value);
}

TEST(DllLoadTest, EveryDllCarriesItsVersionResource) {
  for (const wchar_t* file : {L"VexloCommon.dll", L"ServiceModel.dll", L"VexloWire.dll"}) {
    SCOPED_TRACE(std::string(file, file + std::wcslen(file)));
    DWORD handle = 0;
    const DWORD size = GetFileVersionInfoSizeW(file, &handle);
    ASSERT_NE(size, 0u) << "no version resource, error " << GetLastError();
    std::vector<char> resource(size);
    ASSERT_TRUE(GetFileVersionInfoW(file, 0, size, resource.data()));

    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT fixedSize = 0;
    ASSERT_TRUE(
        VerQueryValueW(resource.data(), L"\\", reinterpret_cast<void**>(&fixed), &fixedSize));
    const DWORD versionHigh = MAKELONG(VEXLOCOMMON_VERSION_MINOR, VEXLOCOMMON_VERSION_MAJOR);
    const DWORD versionLow = MAKELONG(0, VEXLOCOMMON_VERSION_PATCH);
    EXPECT_EQ(fixed->dwFileVersionMS, versionHigh);
    EXPECT_EQ(fixed->dwFileVersionLS, versionLow);
    EXPECT_EQ(fixed->dwProductVersionMS, versionHigh);
    EXPECT_EQ(fixed->dwProductVersionLS, versionLow);
    EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_DLL));

    EXPECT_EQ(VersionString(resource, L"OriginalFilename"), file);
    EXPECT_EQ(VersionString(resource, L"ProductName"), L"VexloCommon");
    EXPECT_EQ(VersionString(resource, L"FileVersion"), L"" VEXLOCOMMON_VERSION_STRING);
    EXPECT_EQ(VersionString(resource, L"ProductVersion"), L"" VEXLOCOMMON_VERSION_STRING);
  }
}

}  // namespace
