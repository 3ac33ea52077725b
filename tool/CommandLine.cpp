// The one source that includes CLI11, which takes seconds to compile: the rest of the tool
// knows nothing of it.
#include "CommandLine.h"

#include <limits>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "Commands.h"
#include "Failure.h"
#include "VexloCommonVersion.h"
#include "module/MessageClasses.h"

namespace VexloTree {
namespace {

// A count in decimal digits that std::size_t holds. CLI11 reads counts with strtoull in base 0,
// which takes "-1" and counts past the largest as the largest and "010" as octal: all refused
// here, and leading zeros dropped.
std::string DecimalCount(std::string& text) {
  if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) {
    return "not a count in decimal digits: " + text;
  }
  const std::size_t largest = std::numeric_limits<std::size_t>::max();
  std::size_t value = 0;
  for (const char digit : text) {
    const std::size_t next = static_cast<std::size_t>(digit - '0');
    if (value > (largest - next) / 10) {
      return "larger than " + std::to_string(largest) + ": " + text;
    }
    value = value * 10 + next;
  }
  text = std::to_string(value);
  return std::string();
}

void AddLimits(CLI::App& command, WireLimits& limits) {
  const CLI::Validator count(DecimalCount, "COUNT");
  command.add_option("--max-depth", limits.maxDepth, "Deepest level below the root to decode")
      ->transform(count)
      ->capture_default_str();
  command.add_option("--max-nodes", limits.maxNodes, "Most nodes and sequence values to decode")
      ->transform(count)
      ->capture_default_str();
  command.add_option("--max-bytes", limits.maxBytes, "Largest input to decode, in bytes")
      ->transform(count)
      ->capture_default_str();
}

// `message` with the tool's name before each of its lines, as every other message of the tool.
std::string Prefixed(const std::string& message) {
  std::string out;
  std::size_t begin = 0;
  while (begin < message.size()) {
    std::size_t end = message.find('\n', begin);
    if (end == std::string::npos) end = message.size();
    out += "vexlo-tree: " + message.substr(begin, end - begin) + "\n";
    begin = end + 1;
  }
  return out;
}

void AddForm(CLI::App& command, std::string& form) {
  command.add_option("--to", form, "The wire form to write")
      ->required()
      ->check(CLI::IsMember({"json", "binary"}));
}

}  // namespace

int RunCommandLine(int argc, const char* const* argv) {
  CLI::App app("Shows, converts and checks type trees of VexloCommon in their wire forms.",
               "vexlo-tree");
  app.set_version_flag("--version", "vexlo-tree (VexloCommon) " VEXLOCOMMON_VERSION_STRING);
  app.require_subcommand(1);
  // CLI11 takes /x for an option on Windows; here it is a file (Wine passes Unix paths so).
  app.allow_windows_style_options(false);
  app.footer(
      "The binary form starts with VXTB; any other input is read as JSON. FILE, IN and OUT may "
      "be - for stdin or stdout.\nExit status: 0 success; 1 the input was refused or a file "
      "could not be read or written; 2 bad usage.");

  const std::vector<std::string> classNames = MessageClasses::Names();
  WireLimits limits;
  std::string form;
  std::string className;
  std::string in;
  std::string out;

  // The class of check (--as) and new (positional), one of the message classes by name.
  auto addClass = [&](CLI::App& command, const char* name) {
    command.add_option(name, className, "The message class")
        ->required()
        ->check(CLI::IsMember(classNames));
  };

  CLI::App* show = app.add_subcommand("show", "Print the tree in FILE as text");
  show->add_option("FILE", in, "The tree, binary or JSON")->required();
  AddLimits(*show, limits);

  CLI::App* convert = app.add_subcommand("convert", "Write the tree in IN to OUT in the form --to");
  AddForm(*convert, form);
  convert->add_option("IN", in, "The tree, binary or JSON")->required();
  convert->add_option("OUT", out, "Where to write it")->required();
  AddLimits(*convert, limits);

  CLI::App* check = app.add_subcommand(
      "check", "Read the tree in FILE into a message of CLASS and print what it stores again");
  addClass(*check, "--as");
  check->add_option("FILE", in, "The tree, binary or JSON")->required();
  AddLimits(*check, limits);

  CLI::App* make = app.add_subcommand(
      "new", "Write the tree of a default-constructed CLASS to stdout, a template to edit");
  addClass(*make, "CLASS");
  AddForm(*make, form);

  // A first word that names no subcommand is told as such; CLI11 would only say that one is
  // required.
  app.failure_message([&](const CLI::App* failed, const CLI::Error& error) {
    if (argc > 1 && argv[1][0] != '-') {
      const std::string word = argv[1];
      bool known = false;
      for (const CLI::App* command : {show, convert, check, make})
        known = known || command->get_name() == word;
      if (!known) {
        return Prefixed("unknown subcommand '" + word + "'\nRun with --help for more information.");
      }
    }
    return Prefixed(CLI::FailureMessage::simple(failed, error));
  });

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    return app.exit(error) == 0 ? kSuccess : kBadUsage;
  }
  const WireForm to = form == "binary" ? WireForm::kBinary : WireForm::kJson;
  if (show->parsed()) return Show(in, limits);
  if (convert->parsed()) return Convert(to, in, out, limits);
  if (check->parsed()) return Check(className, in, limits);
  return New(className, to);
}

}  // namespace VexloTree
