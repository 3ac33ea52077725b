/* vexlo_c.dll unloaded while threads that hold a last error still run, fifty times over: the
   last error lives in thread-local storage of the DLL's own runtime, which is linked in, and a
   thread that ends after the DLL is gone must not crash in it. Loads the DLL by LoadLibrary
   from the program's folder; exits 0 when every round held. */
#include <stdio.h>
#include <windows.h>

typedef int(__cdecl* set_u32_function)(void*, int, unsigned int);
typedef int(__cdecl* last_error_function)(void);

static set_u32_function set_u32;
static last_error_function last_error_code;
static HANDLE failed_once, may_end;

/* Fails a call, reads its own code back, then waits for the DLL to be unloaded and ends. */
static DWORD WINAPI worker(LPVOID unused) {
  int code = set_u32(NULL, 102, 1);
  int last = last_error_code();
  (void)unused;
  SetEvent(failed_once);
  WaitForSingleObject(may_end, INFINITE);
  return code == 101 && last == 101 ? 0 : 1;
}

int main(void) {
  int round;
  for (round = 0; round < 50; ++round) {
    HMODULE dll = LoadLibraryA("vexlo_c.dll");
    HANDLE thread;
    DWORD status = 2;
    if (dll == NULL) {
      fprintf(stderr, "round %d: vexlo_c.dll does not load\n", round);
      return 1;
    }
    set_u32 = (set_u32_function)(void (*)(void))GetProcAddress(dll, "vexlo_set_u32");
    last_error_code =
        (last_error_function)(void (*)(void))GetProcAddress(dll, "vexlo_last_error_code");
    failed_once = CreateEventA(NULL, TRUE, FALSE, NULL);
    may_end = CreateEventA(NULL, TRUE, FALSE, NULL);
    thread = CreateThread(NULL, 0, worker, NULL, 0, NULL);
    WaitForSingleObject(failed_once, INFINITE);
    /* This thread holds a last error too when the DLL goes. */
    if (set_u32(NULL, 102, 1) != 101 || last_error_code() != 101 || !FreeLibrary(dll)) {
      fprintf(stderr, "round %d: the main thread's failure or the unload went wrong\n", round);
      return 1;
    }
    SetEvent(may_end);
    WaitForSingleObject(thread, INFINITE);
    GetExitCodeThread(thread, &status);
    if (status != 0) {
      fprintf(stderr, "round %d: the worker ended with %lu\n", round, (unsigned long)status);
      return 1;
    }
    CloseHandle(thread);
    CloseHandle(failed_once);
    CloseHandle(may_end);
  }
  printf("50 unloads with live threads\n");
  return 0;
}
