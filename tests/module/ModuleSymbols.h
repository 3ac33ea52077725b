// What the module tests share: the message classes' names, their mangled names, and the
// symbol tables of the built libraries as nm lists them.
//
// The tests see the libraries as files (paths given by the build), never by linking them, so
// that a test can load and unload them and read their tables as a caller's linker would.
#ifndef VEXLOCOMMON_TESTS_MODULE_MODULE_SYMBOLS_H_
#define VEXLOCOMMON_TESTS_MODULE_MODULE_SYMBOLS_H_

#include <string>
#include <vector>

namespace ModuleSymbols {

// The classes of namespace BrowseService, from the list of module/MessageClasses.h (which
// these tests take the names from, without linking the library).
const std::vector<std::string>& ClassNames();

// The Itanium mangling of BrowseService::<name>, as a nested name: "N13BrowseService8PortInfoE".
std::string NestedName(const std::string& className);

// A mangled member of BrowseService::<className>: `prefix` + nested name without its closing
// "E" + `member` (which carries the "E" and the signature), e.g.
// Member("_ZNK", "PortInfo", "4CopyEv") is "_ZNK13BrowseService8PortInfo4CopyEv".
std::string Member(const std::string& prefix, const std::string& className,
                   const std::string& member);

// The demangled form of a mangled name, or the name itself when it is not a C++ name.
std::string Demangle(const std::string& mangled);

struct Symbol {
  char kind;            // nm's letter: T, W, B, D, V, ...
  std::string mangled;  // as in the table, including any version suffix
};

// The symbols that `nm <options> <file>` lists; throws std::runtime_error when nm fails or
// lists nothing.
std::vector<Symbol> ListSymbols(const std::string& options, const std::string& file);

// The lines a command writes to its standard output; throws std::runtime_error when it fails.
std::vector<std::string> RunCommand(const std::string& command);

}  // namespace ModuleSymbols

#endif  // VEXLOCOMMON_TESTS_MODULE_MODULE_SYMBOLS_H_
