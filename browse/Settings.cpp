/*
 * Turns a command line and a configuration file's text into values looked up by name, with one
 * table of rules deciding which names exist and what a repeat does. Each constructor fills in the
 * fallbacks first and then reads its input; the lookups afterwards change nothing. Command-line
 * values are gathered apart while the file is read into m_Values, then replace the file's entry of
 * the same name as a whole. Refused input is thrown as a SettingsError that quotes the place and
 * the name as written.
 */
#include "Settings.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <utility>

#include "Options.h"

namespace VexloBrowse {
namespace {

// '\r' is among the blanks so that a file with CRLF line ends reads the same. Text of blanks alone
// gives an empty string, by which ReadFile skips such lines.
std::string Trim(const std::string& text) {
  const auto first = text.find_first_not_of(" \t\r");
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

}  // namespace

std::string SettingValue::Bad(const std::string& why) const {
  return where + "bad " + name + " \"" + text + "\": " + why;
}

Settings::Settings(const std::vector<SettingRule>& table, int argc, const char* const* argv)
    : m_Table(table) {
  Init();
  std::map<std::string, std::vector<SettingValue>> given;
  for (int i = 1; i < argc; ++i) {
    const std::string word = argv[i];
    const auto rule = std::find_if(table.begin(), table.end(),
                                   [&](const SettingRule& s) { return "--" + s.name == word; });
    if (rule == table.end()) throw SettingsError("unknown option \"" + word + "\"");
    // "true" is already a flag's final text; for the other kinds the next argument replaces it.
    SettingValue value{"true", "", word};
    if (rule->kind != SettingRule::kFlag) {
      if (i + 1 == argc) throw SettingsError(word + " wants a value");
      // The next argument is taken whatever it looks like: after `--listen`, even a word starting
      // with `--` is the value.
      value.text = argv[++i];
    }
    auto& values = given[rule->name];
    if (rule->kind != SettingRule::kList) values.clear();
    values.push_back(std::move(value));
  }
  // Looked up only after the whole command line is read, so the position of --config does not
  // matter. An entry in `given` holds at least one value, which back() needs.
  const auto config = given.find("config");
  if (config != given.end()) {
    const std::string& file = config->second.back().text;
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    if (in) text << in.rdbuf();
    if (!in || in.bad()) throw SettingsError("cannot read --config \"" + file + "\"");
    ReadFile(file, text.str());
  }
  // The command line wins, setting by setting.
  for (auto& entry : given) m_Values[entry.first] = std::move(entry.second);
}

Settings::Settings(const std::vector<SettingRule>& table, const std::string& file,
                   const std::string& text)
    : m_Table(table) {
  Init();
  ReadFile(file, text);
}

void Settings::ReadFile(const std::string& file, const std::string& text) {
  const std::vector<SettingRule>& table = m_Table;
  std::istringstream lines(text);
  std::string line;
  for (unsigned number = 1; std::getline(lines, line); ++number) {
    const std::string where = file + ":" + std::to_string(number) + ": ";
    const std::string content = Trim(line.substr(0, line.find('#')));
    if (content.empty()) continue;
    // The first '=' divides the line, so `a = b=c` gives key `a` and text `b=c`.
    const auto equals = content.find('=');
    if (equals == std::string::npos) throw SettingsError(where + "not a line of key = value");
    const std::string key = Trim(content.substr(0, equals));
    const auto rule = std::find_if(table.begin(), table.end(),
                                   [&](const SettingRule& s) { return s.name == key; });
    // `config` is refused here even when the table has it: a file cannot name a further file.
    if (rule == table.end() || key == "config") {
      throw SettingsError(where + "unknown key \"" + key + "\"");
    }
    SettingValue value{Trim(content.substr(equals + 1)), where, key};
    if (rule->kind == SettingRule::kFlag && value.text != "true" && value.text != "false") {
      throw SettingsError(value.Bad("true or false"));
    }
    auto& values = m_Values[key];
    if (rule->kind != SettingRule::kList) values.clear();
    values.push_back(std::move(value));
  }
}

void Settings::Init() {
  for (const SettingRule& rule : m_Table) {
    // A list gets no fallback, so Value() throws a logic_error for a list that was not given.
    if (rule.kind == SettingRule::kList) continue;
    m_Fallbacks[rule.name] = SettingValue{rule.kind == SettingRule::kFlag ? "false" : rule.fallback,
                                          "", "--" + rule.name};
  }
}

const SettingValue& Settings::Value(const std::string& name) const {
  const auto found = m_Values.find(name);
  if (found != m_Values.end() && !found->second.empty()) return found->second.back();
  const auto fallback = m_Fallbacks.find(name);
  if (fallback == m_Fallbacks.end()) throw std::logic_error("no single-valued setting " + name);
  return fallback->second;
}

const std::vector<SettingValue>& Settings::List(const std::string& name) const {
  static const std::vector<SettingValue> none;
  const auto found = m_Values.find(name);
  return found == m_Values.end() ? none : found->second;
}

bool Settings::Given(const std::string& name) const {
  const auto found = m_Values.find(name);
  return found != m_Values.end() && !found->second.empty();
}

// ParseNumber is handed the upper bound, the lower one is checked here. With 1 to 3600,
// `--idle-timeout 0` ends as `bad --idle-timeout "0": a whole number of seconds, 1 to 3600`.
unsigned long NumberSetting(const SettingValue& value, unsigned long min, unsigned long max,
                            const char* what) {
  unsigned long number = 0;
  if (ParseNumber(value.text, max, number) && number >= min) return number;
  throw SettingsError(
      value.Bad(std::string(what) + ", " + std::to_string(min) + " to " + std::to_string(max)));
}

}  // namespace VexloBrowse
