// The command line of vexlo-tree: parses it and runs the subcommand it names.
#ifndef VEXLOCOMMON_TOOL_COMMAND_LINE_H_
#define VEXLOCOMMON_TOOL_COMMAND_LINE_H_

namespace VexloTree {

// `argv` in UTF-8, the program's name first. Returns the exit status: the subcommand's, 0 for
// --help and --version, kBadUsage for a command line that names no subcommand rightly.
int RunCommandLine(int argc, const char* const* argv);

}  // namespace VexloTree

#endif  // VEXLOCOMMON_TOOL_COMMAND_LINE_H_
