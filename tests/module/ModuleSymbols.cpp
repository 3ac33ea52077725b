/*
 * Runs nm and other commands, and turns their output into symbol lists that can be matched against
 * message class names. Output flows from RunCommand, which splits it into lines, to ListSymbols,
 * which keeps the kind and the mangled name. In the other direction, NestedName and Member build
 * mangled names from a class name, and Demangle makes either sort readable. Failed commands and
 * empty symbol tables throw, so a test cannot pass merely because nothing was read.
 */
#include "module/ModuleSymbols.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <stdexcept>

#include <cxxabi.h>

#include "module/MessageClasses.h"

namespace ModuleSymbols {

const std::vector<std::string>& ClassNames() {
  static const std::vector<std::string> names = MessageClasses::Names();
  return names;
}

std::string NestedName(const std::string& className) {
  return "N13BrowseService" + std::to_string(className.size()) + className + "E";
}

std::string Member(const std::string& prefix, const std::string& className,
                   const std::string& member) {
  const std::string nested = NestedName(className);
  // The member's own name sits inside the nested name, so the "E" moves behind it; prefix
  // "_ZN" or "_ZNK" already opens the nested name.
  return prefix + nested.substr(1, nested.size() - 2) + member;
}

std::string Demangle(const std::string& mangled) {
  int status = 0;
  // The demangler allocates its result with malloc, hence std::free as the deleter.
  std::unique_ptr<char, void (*)(void*)> text(
      abi::__cxa_demangle(mangled.c_str(), nullptr, nullptr, &status), std::free);
  return status == 0 && text ? std::string(text.get()) : mangled;
}

std::vector<std::string> RunCommand(const std::string& command) {
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  if (!pipe) throw std::runtime_error("cannot run: " + command);
  std::vector<std::string> lines;
  std::string line;
  char buffer[4096];
  while (std::fgets(buffer, sizeof buffer, pipe.get()) != nullptr) {
    // fgets delivers at most 4095 characters at a time, so a longer line arrives in pieces and is
    // joined until its newline appears.
    line += buffer;
    if (!line.empty() && line.back() == '\n') {
      line.pop_back();
      lines.push_back(line);
      line.clear();
    }
  }
  if (!line.empty()) lines.push_back(line);
  // release() keeps the deleter from closing the pipe a second time; the deleter serves only when
  // an exception leaves the loop early.
  if (pclose(pipe.release()) != 0) throw std::runtime_error("failed: " + command);
  return lines;
}

std::vector<Symbol> ListSymbols(const std::string& options, const std::string& file) {
  std::vector<Symbol> symbols;
  // nm prints "value kind name" for defined symbols and "kind name" for undefined ones.
  for (const std::string& line :
       RunCommand(std::string(VEXLO_NM) + " " + options + " '" + file + "'")) {
    std::istringstream fields(line);
    std::vector<std::string> parts;
    for (std::string part; fields >> part;) parts.push_back(part);
    if (parts.size() < 2) continue;
    // Counting from the end fits both layouts: "0010 T name" and "U name" each have the kind next
    // to last.
    const std::string& kind = parts[parts.size() - 2];
    if (kind.size() != 1) continue;
    symbols.push_back({kind[0], parts.back()});
  }
  if (symbols.empty()) throw std::runtime_error("nm listed no symbols in " + file);
  return symbols;
}

}  // namespace ModuleSymbols
