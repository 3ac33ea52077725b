// The four subcommands of vexlo-tree, apart from how the command line names them. Each writes
// its result to stdout or a file, reports a failure on stderr in one line beginning with
// "vexlo-tree: ", and returns the exit status.
#ifndef VEXLOCOMMON_TOOL_COMMANDS_H_
#define VEXLOCOMMON_TOOL_COMMANDS_H_

#include <string>

#include "service_model/Wire.h"

namespace VexloTree {

enum class WireForm { kBinary, kJson };

using ServiceModel::DataTypes::WireLimits;

// Prints ToText of the tree in `file`, binary or JSON as its content tells.
int Show(const std::string& file, const WireLimits& limits);

// Decodes `in` (either form) and writes it in the form `to` to `out`.
int Convert(WireForm to, const std::string& in, const std::string& out, const WireLimits& limits);

// Reads the tree in `file` into a new message of the class `className` and prints ToText of
// the tree that message stores again: what of the input the class takes in.
int Check(const std::string& className, const std::string& file, const WireLimits& limits);

// Writes the tree of a default-constructed `className` to stdout in the form `to`.
int New(const std::string& className, WireForm to);

}  // namespace VexloTree

#endif  // VEXLOCOMMON_TOOL_COMMANDS_H_
