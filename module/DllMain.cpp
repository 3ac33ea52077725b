// The entry of VexloCommon.dll. Before it runs on process attach, the runtime's start-up has
// constructed the ten type names (TypeNames.cpp); after it returns on process detach, the
// runtime destroys them in the reverse order.
#include <windows.h>

// WINAPI is what makes this _DllMain@12, the name the runtime's DllMainCRTStartup calls;
// without it the runtime's own default entry, which only reports success, would be linked in
// its place and this code would never run.
extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID /*reserved*/) {
  if (reason == DLL_PROCESS_ATTACH) {
    // The library has nothing to do per thread. In a MinGW-w64 DLL the call fails with
    // ERROR_MOD_NOT_FOUND, because the runtime gives every DLL a static TLS directory and the
    // loader keeps thread notifications on for such modules: they then arrive and are
    // answered with success like every other reason code.
    DisableThreadLibraryCalls(instance);
  }
  return TRUE;
}
