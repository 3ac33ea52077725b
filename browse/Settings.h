// vexlo-browsed's settings: one table of names serves the command line (`--idle-timeout 30`)
// and the configuration file that --config names (`idle-timeout = 30`, one a line, `#`
// comments). A setting given on the command line replaces the file's value (every value of a
// list such as listen); each value keeps where it came from, so that whatever refuses it later
// can name the file and the line.
#ifndef VEXLOCOMMON_BROWSE_SETTINGS_H_
#define VEXLOCOMMON_BROWSE_SETTINGS_H_

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace VexloBrowse {

struct SettingRule {
  enum Kind {
    kValue,  // one value: a later one replaces an earlier one
    kList,   // each one adds a value
    kFlag,   // `--name` alone on the command line, `name = true|false` in the file
  };
  std::string name;  // without the leading `--`
  Kind kind;
  std::string fallback;  // the value when none is given; none for a list
};

// What refuses a setting: its text names where it was (`server.conf:4: ` or nothing), the
// setting as it was written there, the value, and why.
class SettingsError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct SettingValue {
  std::string text;
  std::string where;  // "" for the command line, "FILE:LINE: " for the file
  std::string name;   // "--listen" on the command line, "listen" in the file
  // "<where>bad <name> \"<text>\": <why>"
  std::string Bad(const std::string& why) const;
};

class Settings {
 public:
  // The command line `argv`, and the file its `--config` names (when `config` is in the table).
  // Throws SettingsError for an unknown name, a missing value, an unreadable file or a file line
  // that is not `key = value`.
  Settings(const std::vector<SettingRule>& table, int argc, const char* const* argv);
  // The file's lines alone (`text` as read from `file`), for the table's tests.
  Settings(const std::vector<SettingRule>& table, const std::string& file, const std::string& text);

  // The value of a kValue setting, the fallback's when none was given.
  const SettingValue& Value(const std::string& name) const;
  // Every value of a kList setting, in the order given.
  const std::vector<SettingValue>& List(const std::string& name) const;
  bool Flag(const std::string& name) const { return Value(name).text == "true"; }
  // Whether the command line or the file gave the setting.
  bool Given(const std::string& name) const;

 private:
  void Init();
  void ReadFile(const std::string& file, const std::string& text);

  std::vector<SettingRule> m_Table;
  std::map<std::string, std::vector<SettingValue>> m_Values;
  std::map<std::string, SettingValue> m_Fallbacks;
};

// `value` as a number from `min` to `max`; SettingsError otherwise, saying it takes `what`
// ("a whole number of seconds").
unsigned long NumberSetting(const SettingValue& value, unsigned long min, unsigned long max,
                            const char* what);

}  // namespace VexloBrowse

#endif  // VEXLOCOMMON_BROWSE_SETTINGS_H_
