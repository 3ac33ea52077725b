// How an error description shows a text that came with the input (a node name, a JSON key or
// kind): between double quotes, cut to its first kQuotedCodePoints characters and escaped, so
// that whatever a peer sends, a description stays short, on one line, and shows its text as
// it is. Private to the libraries: QuotedInput.cpp is compiled into ServiceModel and into
// VexloCommon, hidden in each, so that both quote alike without adding to either's interface.
#ifndef VEXLOCOMMON_SERVICE_MODEL_INTERNAL_QUOTED_INPUT_H_
#define VEXLOCOMMON_SERVICE_MODEL_INTERNAL_QUOTED_INPUT_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace ServiceModel {
namespace Internal {

// The most characters of a text that an error description shows; a longer one is cut, and
// the description then gives its full length.
inline constexpr std::size_t kQuotedCodePoints = 64;

// True for a character that a one-line rendering of a text must show as an escape: the C0
// and C1 controls and DEL, the line and paragraph separators, and the Unicode format
// characters (general category Cf: the bidirectional controls, which reorder what follows
// them on the line, the zero-width characters, the byte order mark, the tags, ...), which
// are invisible or move other characters.
constexpr bool IsEscapedInLine(std::uint32_t cp) noexcept {
  if (cp < 0x20 || (cp >= 0x7F && cp <= 0x9F)) return true;
  if (cp < 0xAD) return false;
  return cp == 0xAD || (cp >= 0x600 && cp <= 0x605) || cp == 0x61C || cp == 0x6DD || cp == 0x70F ||
         cp == 0x890 || cp == 0x891 || cp == 0x8E2 || cp == 0x180E ||
         (cp >= 0x200B && cp <= 0x200F) || (cp >= 0x2028 && cp <= 0x202E) ||
         (cp >= 0x2060 && cp <= 0x2064) || (cp >= 0x2066 && cp <= 0x206F) || cp == 0xFEFF ||
         (cp >= 0xFFF9 && cp <= 0xFFFB) || cp == 0x110BD || cp == 0x110CD ||
         (cp >= 0x13430 && cp <= 0x1343F) || (cp >= 0x1BCA0 && cp <= 0x1BCA3) ||
         (cp >= 0x1D173 && cp <= 0x1D17A) || cp == 0xE0001 || (cp >= 0xE0020 && cp <= 0xE007F);
}

// `text` as an error description quotes it: "..." with `"` and `\` escaped by a backslash,
// LF, CR and tab as \n, \r and \t, every other character IsEscapedInLine() names and every
// code unit that is no Unicode scalar value (a lone surrogate) as \u{XXXX}. A text of more
// than kQuotedCodePoints characters shows only its first ones, followed by `...` and its
// length: "aaaa"... (300 characters).
std::wstring QuoteInput(const std::wstring& text);

// The same for a text in UTF-8, which need not be valid: only what is shown is decoded (a
// byte that starts no valid sequence is shown as \x{XX} and counts as one character), so that
// a text of any length costs no more than its count.
std::wstring QuoteInputUtf8(std::string_view utf8);

}  // namespace Internal
}  // namespace ServiceModel

#endif  // VEXLOCOMMON_SERVICE_MODEL_INTERNAL_QUOTED_INPUT_H_
