// The tool's input and output: files named in UTF-8, or stdin and stdout for "-", always as
// bytes. Failures raise Failure(kFailed) with a message naming the file.
#ifndef VEXLOCOMMON_TOOL_STREAMS_H_
#define VEXLOCOMMON_TOOL_STREAMS_H_

#include <cstddef>
#include <string>
#include <string_view>

namespace VexloTree {

// How messages name `file`: "stdin" or "stdout" for "-", else the name itself.
std::string DisplayName(const std::string& file, bool output);

// The bytes of `file` ("-" is stdin). Reading stops past `maxBytes`, which raises
// ServiceException kLimitExceeded: an input too large for the decoder is never held whole.
std::string ReadInput(const std::string& file, std::size_t maxBytes);

// Writes `bytes` to `file` ("-" is stdout), replacing what it held.
void WriteOutput(const std::string& file, std::string_view bytes);

// True when stdout is a terminal, which the binary form is not written to.
bool StdoutIsTerminal();

// Puts stdin and stdout in binary mode, where the C runtime would translate line ends (Windows
// writes 0A as 0D 0A and stops reading at 1A); elsewhere it does nothing.
void UseBinaryStandardStreams();

}  // namespace VexloTree

#endif  // VEXLOCOMMON_TOOL_STREAMS_H_
