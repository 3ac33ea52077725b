/*
 * Converts wide strings to UTF-8: WideToUtf8 takes one code point at a time, joining surrogate
 * pairs where wchar_t has 16 bits, and AppendUtf8 encodes it in one to four bytes.
 */
#include "Text.h"

namespace VexloTree {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

void AppendUtf8(std::string& out, char32_t code) {
  // Surrogates and values past 0x10FFFF have no UTF-8 form.
  if (code >= 0xD800 && (code <= 0xDFFF || code > 0x10FFFF)) code = kReplacement;
  auto byte = [&out](char32_t value) { out += static_cast<char>(value); };
  if (code < 0x80) {
    byte(code);
  } else if (code < 0x800) {
    byte(0xC0 | (code >> 6));
    byte(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    byte(0xE0 | (code >> 12));
    byte(0x80 | ((code >> 6) & 0x3F));
    byte(0x80 | (code & 0x3F));
  } else {
    byte(0xF0 | (code >> 18));
    byte(0x80 | ((code >> 12) & 0x3F));
    byte(0x80 | ((code >> 6) & 0x3F));
    byte(0x80 | (code & 0x3F));
  }
}

}  // namespace

std::string WideToUtf8(const std::wstring& text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t code = static_cast<char32_t>(text[i]);
    if constexpr (sizeof(wchar_t) == 2) {
      code &= 0xFFFF;
      if (code >= 0xD800 && code <= 0xDBFF && i + 1 < text.size()) {
        const char32_t next = static_cast<char32_t>(text[i + 1]) & 0xFFFF;
        if (next >= 0xDC00 && next <= 0xDFFF) {
          // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600, which AppendUtf8 writes as F0 9F
          // 98 80.
          code = 0x10000 + ((code - 0xD800) << 10) + (next - 0xDC00);
          // Skips the low surrogate, which would otherwise come out again as U+FFFD.
          ++i;
        }
      }
    }
    AppendUtf8(out, code);
  }
  return out;
}

}  // namespace VexloTree
