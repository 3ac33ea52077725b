// Text conversions of the tool: the wide strings of the library and of Windows' command line
// to the UTF-8 that the tool parses, prints and opens files by.
#ifndef VEXLOCOMMON_TOOL_TEXT_H_
#define VEXLOCOMMON_TOOL_TEXT_H_

#include <string>

namespace VexloTree {

// `text` in UTF-8, whether wchar_t is UTF-16 (Windows: surrogate pairs are joined) or UTF-32.
// A code unit that is no Unicode scalar value (a lone surrogate) becomes U+FFFD.
std::string WideToUtf8(const std::wstring& text);

}  // namespace VexloTree

#endif  // VEXLOCOMMON_TOOL_TEXT_H_
