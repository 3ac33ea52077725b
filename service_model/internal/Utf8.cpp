#include "service_model/internal/Utf8.h"

#include <cstdint>
#include <cstdio>

namespace ServiceModel {
namespace Internal {
namespace {

void AppendEscape(std::string& out, std::uint32_t value) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "\\u{%X}", static_cast<unsigned>(value));
  out += buffer;
}

void AppendScalar(std::string& out, std::uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

bool IsSurrogate(std::uint32_t u) { return u >= 0xD800 && u <= 0xDFFF; }
// Only UTF-16 text (Windows) joins pairs; elsewhere clang would flag these as unneeded.
[[maybe_unused]] bool IsHighSurrogate(std::uint32_t u) { return u >= 0xD800 && u <= 0xDBFF; }
[[maybe_unused]] bool IsLowSurrogate(std::uint32_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

// Characters that would break a quoted one-line rendering: C0 and C1 controls, DEL and the
// Unicode line and paragraph separators.
bool BreaksLine(std::uint32_t cp) {
  return cp < 0x20 || (cp >= 0x7F && cp <= 0x9F) || cp == 0x2028 || cp == 0x2029;
}

void AppendCodePoint(std::string& out, std::uint32_t cp, Utf8Mode mode) {
  if (mode == Utf8Mode::Quoted) {
    switch (cp) {
      case '"':
        out += "\\\"";
        return;
      case '\\':
        out += "\\\\";
        return;
      case '\n':
        out += "\\n";
        return;
      case '\r':
        out += "\\r";
        return;
      case '\t':
        out += "\\t";
        return;
      default:
        if (BreaksLine(cp)) {
          AppendEscape(out, cp);
          return;
        }
    }
  }
  AppendScalar(out, cp);
}

}  // namespace

void AppendUtf8(std::string& out, const std::wstring& text, Utf8Mode mode) {
  out.reserve(out.size() + text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    std::uint32_t unit = static_cast<std::uint32_t>(text[i]);
    if constexpr (sizeof(wchar_t) == 2) {
      unit &= 0xFFFF;
      if (IsHighSurrogate(unit) && i + 1 < text.size()) {
        const std::uint32_t next = static_cast<std::uint32_t>(text[i + 1]) & 0xFFFF;
        if (IsLowSurrogate(next)) {
          AppendCodePoint(out, 0x10000 + ((unit - 0xD800) << 10) + (next - 0xDC00), mode);
          ++i;
          continue;
        }
      }
    }
    if (IsSurrogate(unit) || unit > 0x10FFFF) {
      AppendEscape(out, unit);
    } else {
      AppendCodePoint(out, unit, mode);
    }
  }
}

}  // namespace Internal
}  // namespace ServiceModel
