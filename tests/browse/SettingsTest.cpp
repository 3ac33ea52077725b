// vexlo-browsed's settings and listen addresses, on every platform (the Windows server reads
// them too): the command line over the file setting by setting, lists replaced whole, and each
// refusal naming where the value came from.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "ListenAddress.h"
#include "Settings.h"

namespace {

using VexloBrowse::ListenAddress;
using VexloBrowse::NumberSetting;
using VexloBrowse::ParseListenAddress;
using VexloBrowse::SettingRule;
using VexloBrowse::Settings;
using VexloBrowse::SettingsError;

// Each row is a name, a kind and a fallback. The rows cover the three kinds, and idle-timeout is
// the one with a fallback that is not empty.
const std::vector<SettingRule> kTable = {
    {"config", SettingRule::kValue, ""},
    {"listen", SettingRule::kList, ""},
    {"idle-timeout", SettingRule::kValue, "30"},
    {"insecure-plaintext", SettingRule::kFlag, ""},
};

// Drops where each value came from, so that a list can be compared by its texts alone.
std::vector<std::string> Texts(const std::vector<VexloBrowse::SettingValue>& values) {
  std::vector<std::string> texts;
  for (const auto& value : values) texts.push_back(value.text);
  return texts;
}

TEST(SettingsTest, FileLinesKeepWhereTheyCameFrom) {
  const Settings settings(kTable, "b.conf",
                          "# comment\n\n  listen = 127.0.0.1:1  # first\nlisten=[::1]:2\r\n"
                          "idle-timeout = 5\nidle-timeout = 7\ninsecure-plaintext = true\n");
  EXPECT_EQ(Texts(settings.List("listen")), (std::vector<std::string>{"127.0.0.1:1", "[::1]:2"}));
  EXPECT_EQ(settings.Value("idle-timeout").text, "7");  // the last one
  EXPECT_EQ(settings.Value("idle-timeout").Bad("why"), "b.conf:6: bad idle-timeout \"7\": why");
  EXPECT_TRUE(settings.Flag("insecure-plaintext"));
  EXPECT_TRUE(settings.Given("listen"));
}

// A fallback is returned by Value but does not count as given, so a caller can tell the default 30
// from a 30 that was set.
TEST(SettingsTest, FallbacksWhenNothingIsGiven) {
  const char* argv[] = {"vexlo-browsed"};
  const Settings settings(kTable, 1, argv);
  EXPECT_EQ(settings.Value("idle-timeout").text, "30");
  EXPECT_FALSE(settings.Given("idle-timeout"));
  EXPECT_FALSE(settings.Flag("insecure-plaintext"));
  EXPECT_TRUE(settings.List("listen").empty());
  EXPECT_EQ(NumberSetting(settings.Value("idle-timeout"), 1, 86400, "seconds"), 30u);
}

// What `step` is refused with, or "taken".
std::string Refusal(const std::function<void()>& step) {
  // Catches SettingsError alone, so an exception of another type fails the test instead of passing
  // for a refusal. A value wrongly accepted shows up as "taken" in the comparison.
  try {
    step();
  } catch (const SettingsError& error) {
    return error.what();
  }
  return "taken";
}

TEST(SettingsTest, RefusalsNameTheFileAndTheLine) {
  const struct {
    const char* text;
    const char* error;
  } cases[] = {
      {"listen = 1\nbogus = 2\n", "b.conf:2: unknown key \"bogus\""},
      {"config = other.conf\n", "b.conf:1: unknown key \"config\""},
      {"\nlisten 127.0.0.1:1\n", "b.conf:2: not a line of key = value"},
      {"insecure-plaintext = yes\n", "b.conf:1: bad insecure-plaintext \"yes\": true or false"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Refusal([&] { Settings(kTable, "b.conf", c.text); }), c.error) << c.text;
  }
  // The constructor takes the 0, because the range is known only to the NumberSetting call; the
  // value still carries its line into that error.
  const Settings settings(kTable, "b.conf", "idle-timeout = 0\n");
  EXPECT_EQ(Refusal([&] { NumberSetting(settings.Value("idle-timeout"), 1, 86400, "seconds"); }),
            "b.conf:1: bad idle-timeout \"0\": seconds, 1 to 86400");
}

TEST(SettingsTest, CommandLineRefusals) {
  // The first entry stands for the program's name and is no option. These arrays have no null at
  // the end, so the parser has to go by the count.
  const std::vector<std::pair<std::vector<const char*>, std::string>> cases = {
      {{"vexlo-browsed", "--bogus", "1"}, "unknown option \"--bogus\""},
      {{"vexlo-browsed", "--idle-timeout"}, "--idle-timeout wants a value"},
      {{"vexlo-browsed", "idle-timeout", "1"}, "unknown option \"idle-timeout\""},
      {{"vexlo-browsed", "--config", "/nonexistent/b.conf"},
       "cannot read --config \"/nonexistent/b.conf\""},
  };
  for (const auto& c : cases) {
    const auto& argv = c.first;
    EXPECT_EQ(Refusal([&] { Settings(kTable, static_cast<int>(argv.size()), argv.data()); }),
              c.second);
  }
}

TEST(ListenAddressTest, FormsTakenAndRefused) {
  const struct {
    const char* text;
    const char* written;  // as the log writes it; null: refused
    bool loopback;
  } cases[] = {
      {"127.0.0.1:5150", "127.0.0.1:5150", true},
      {"127.1.2.3:0", "127.1.2.3:0", true},
      {"[::1]:5150", "[::1]:5150", true},
      {"0.0.0.0:5150", "0.0.0.0:5150", false},
      {"[::]:1", "[::]:1", false},
      {"[0:0:0:0:0:0:0:1]:2", "[::1]:2", true},
      {"192.168.1.20:65535", "192.168.1.20:65535", false},
      {"[::ffff:127.0.0.1]:1", "[::ffff:127.0.0.1]:1", false},  // mapped: judged as given
      {"127.0.0.1", nullptr, false},
      {"127.0.0.1:", nullptr, false},
      {"127.0.0.1:65536", nullptr, false},
      {"127.0.0.1:-1", nullptr, false},
      {"localhost:5150", nullptr, false},
      {"::1:5150", nullptr, false},
      {"[::1]5150", nullptr, false},
      {"[127.0.0.1]:1", nullptr, false},
      {"", nullptr, false},
  };
  for (const auto& c : cases) {
    ListenAddress address;
    std::string why;
    const bool taken = ParseListenAddress(c.text, address, why);
    // Stops the test at a mismatch, because the checks below would otherwise compare against a
    // null text.
    ASSERT_EQ(taken, c.written != nullptr) << c.text << ": " << why;
    if (!taken) {
      EXPECT_FALSE(why.empty()) << c.text;
      continue;
    }
    // The text is written anew from the parsed address, not echoed: [0:0:0:0:0:0:0:1]:2 comes back
    // as [::1]:2.
    EXPECT_EQ(address.Text(), c.written) << c.text;
    EXPECT_EQ(address.Loopback(), c.loopback) << c.text;
  }
}

}  // namespace
