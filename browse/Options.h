// The command lines of browse_client and vexlo-browsed: `--flag value` pairs.
#ifndef VEXLOCOMMON_BROWSE_OPTIONS_H_
#define VEXLOCOMMON_BROWSE_OPTIONS_H_

#include <cstdlib>
#include <iostream>
#include <map>
#include <string>

namespace VexloBrowse {

// The values of the flags named in `defaults` (those not given keep the default's value), or
// an empty map, after a line naming `usage`, for anything else.
inline std::map<std::string, std::string> ParseOptions(int argc, char** argv,
                                                       std::map<std::string, std::string> defaults,
                                                       const char* usage) {
  for (int i = 1; i < argc; i += 2) {
    auto known = defaults.find(argv[i]);
    if (known == defaults.end() || i + 1 == argc) {
      std::cerr << "usage: " << usage << "\n";
      return {};
    }
    known->second = argv[i + 1];
  }
  return defaults;
}

// True for a command line that is `--help` alone.
inline bool WantsHelp(int argc, char** argv) {
  return argc == 2 && std::string(argv[1]) == "--help";
}

// `text` as a number no larger than `max`; false for anything else.
inline bool ParseNumber(const std::string& text, unsigned long max, unsigned long& value) {
  if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos ||
      text.size() > 9) {
    return false;
  }
  value = std::strtoul(text.c_str(), nullptr, 10);
  return value <= max;
}

// The number option `name` of `options`, `min` to `max`; false after a line on stderr that
// names the option, the value given and what it takes (`what`: "a port number").
inline bool NumberOption(const char* program, std::map<std::string, std::string>& options,
                         const std::string& name, unsigned long min, unsigned long max,
                         const char* what, unsigned long& value) {
  const std::string& text = options[name];
  if (ParseNumber(text, max, value) && value >= min) return true;
  std::cerr << program << ": bad " << name << " \"" << text << "\": " << what << ", " << min
            << " to " << max << "\n";
  return false;
}

}  // namespace VexloBrowse

#endif  // VEXLOCOMMON_BROWSE_OPTIONS_H_
