#include "Settings.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <utility>

#include "Options.h"

namespace VexloBrowse {
namespace {

std::string Trim(const std::string& text) {
  const auto first = text.find_first_not_of(" \t\r");
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

}  // namespace

std::string SettingValue::Bad(const std::string& why) const {
  return where + "bad " + name + " \"" + text + "\": " + why;
}

Settings::Settings(const std::vector<SettingSpec>& table, int argc, const char* const* argv)
    : m_Table(table) {
  Init();
  std::map<std::string, std::vector<SettingValue>> given;
  for (int i = 1; i < argc; ++i) {
    const std::string word = argv[i];
    const auto spec = std::find_if(table.begin(), table.end(),
                                   [&](const SettingSpec& s) { return "--" + s.name == word; });
    if (spec == table.end()) throw SettingsError("unknown option \"" + word + "\"");
    SettingValue value{"true", "", word};
    if (spec->kind != SettingSpec::kFlag) {
      if (i + 1 == argc) throw SettingsError(word + " wants a value");
      value.text = argv[++i];
    }
    auto& values = given[spec->name];
    if (spec->kind != SettingSpec::kList) values.clear();
    values.push_back(std::move(value));
  }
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

Settings::Settings(const std::vector<SettingSpec>& table, const std::string& file,
                   const std::string& text)
    : m_Table(table) {
  Init();
  ReadFile(file, text);
}

void Settings::ReadFile(const std::string& file, const std::string& text) {
  const std::vector<SettingSpec>& table = m_Table;
  std::istringstream lines(text);
  std::string line;
  for (unsigned number = 1; std::getline(lines, line); ++number) {
    const std::string where = file + ":" + std::to_string(number) + ": ";
    const std::string content = Trim(line.substr(0, line.find('#')));
    if (content.empty()) continue;
    const auto equals = content.find('=');
    if (equals == std::string::npos) throw SettingsError(where + "not a line of key = value");
    const std::string key = Trim(content.substr(0, equals));
    const auto spec = std::find_if(table.begin(), table.end(),
                                   [&](const SettingSpec& s) { return s.name == key; });
    if (spec == table.end() || key == "config") {
      throw SettingsError(where + "unknown key \"" + key + "\"");
    }
    SettingValue value{Trim(content.substr(equals + 1)), where, key};
    if (spec->kind == SettingSpec::kFlag && value.text != "true" && value.text != "false") {
      throw SettingsError(value.Bad("true or false"));
    }
    auto& values = m_Values[key];
    if (spec->kind != SettingSpec::kList) values.clear();
    values.push_back(std::move(value));
  }
}

void Settings::Init() {
  for (const SettingSpec& spec : m_Table) {
    if (spec.kind == SettingSpec::kList) continue;
    m_Fallbacks[spec.name] = SettingValue{spec.kind == SettingSpec::kFlag ? "false" : spec.fallback,
                                          "", "--" + spec.name};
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

unsigned long NumberSetting(const SettingValue& value, unsigned long min, unsigned long max,
                            const char* what) {
  unsigned long number = 0;
  if (ParseNumber(value.text, max, number) && number >= min) return number;
  throw SettingsError(
      value.Bad(std::string(what) + ", " + std::to_string(min) + " to " + std::to_string(max)));
}

}  // namespace VexloBrowse
