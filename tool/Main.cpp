// vexlo-tree: shows, converts and checks the wire forms of type trees (see CommandLine.cpp).
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "CommandLine.h"
#include "Failure.h"
#include "Streams.h"

#ifdef _WIN32
#include "Text.h"
#endif

namespace {

int Run(int argc, const char* const* argv) {
  try {
    VexloTree::UseBinaryStandardStreams();
    return VexloTree::RunCommandLine(argc, argv);
  } catch (const std::exception& error) {
    std::cerr << "vexlo-tree: " << error.what() << '\n';
    return VexloTree::kFailed;
  }
}

}  // namespace

#ifdef _WIN32
// Windows hands main() its arguments in the ANSI code page, which cannot hold every file name,
// and wmain() in UTF-16: the tool takes them so and parses them in UTF-8.
int wmain(int argc, wchar_t** argv) {
  std::vector<std::string> arguments;
  std::vector<const char*> pointers;
  try {
    for (int i = 0; i < argc; ++i) arguments.push_back(VexloTree::WideToUtf8(argv[i]));
    for (const std::string& argument : arguments) pointers.push_back(argument.c_str());
  } catch (const std::exception& error) {
    std::cerr << "vexlo-tree: " << error.what() << '\n';
    return VexloTree::kFailed;
  }
  return Run(argc, pointers.data());
}
#else
int main(int argc, char** argv) { return Run(argc, argv); }
#endif
