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
// Only the branch for a 16-bit wchar_t reads these; where wchar_t is 32 bits clang would
// otherwise warn that they are never emitted.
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

std::size_t ExactUtf8Length(const std::wstring& text, std::size_t* badIndex) noexcept {
  std::size_t length = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    std::uint32_t unit = static_cast<std::uint32_t>(text[i]);
    if constexpr (sizeof(wchar_t) == 2) {
      unit &= 0xFFFF;
      if (IsHighSurrogate(unit) && i + 1 < text.size() &&
          IsLowSurrogate(static_cast<std::uint32_t>(text[i + 1]) & 0xFFFF)) {
        length += 4;
        ++i;
        continue;
      }
    }
    if (IsSurrogate(unit) || unit > 0x10FFFF) {
      *badIndex = i;
      return kUtf8Valid;
    }
    length += unit < 0x80 ? 1 : unit < 0x800 ? 2 : unit < 0x10000 ? 3 : 4;
  }
  return length;
}

void AppendExactUtf8(std::string& out, const std::wstring& text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    std::uint32_t unit = static_cast<std::uint32_t>(text[i]);
    if constexpr (sizeof(wchar_t) == 2) {
      unit &= 0xFFFF;
      if (IsHighSurrogate(unit)) {
        const std::uint32_t next = static_cast<std::uint32_t>(text[++i]) & 0xFFFF;
        unit = 0x10000 + ((unit - 0xD800) << 10) + (next - 0xDC00);
      }
    }
    AppendScalar(out, unit);
  }
}

std::size_t DecodeUtf8(const char* data, std::size_t size, std::wstring& out) {
  out.clear();
  out.reserve(size);
  const auto* bytes = reinterpret_cast<const unsigned char*>(data);
  std::size_t i = 0;
  while (i < size) {
    const std::uint32_t lead = bytes[i];
    if (lead < 0x80) {
      out += static_cast<wchar_t>(lead);
      ++i;
      continue;
    }
    // The sequence length, and the least value it may carry (anything less is overlong).
    std::size_t length;
    std::uint32_t least;
    std::uint32_t cp;
    if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
      least = 0x80;
      cp = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
      least = 0x800;
      cp = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      least = 0x10000;
      cp = lead & 0x07;
    } else {
      return i;
    }
    if (size - i < length) return i;
    for (std::size_t k = 1; k < length; ++k) {
      const std::uint32_t next = bytes[i + k];
      if ((next & 0xC0) != 0x80) return i;
      cp = (cp << 6) | (next & 0x3F);
    }
    if (cp < least || cp > 0x10FFFF || IsSurrogate(cp)) return i;
    if constexpr (sizeof(wchar_t) == 2) {
      if (cp >= 0x10000) {
        out += static_cast<wchar_t>(0xD800 + ((cp - 0x10000) >> 10));
        out += static_cast<wchar_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
        i += length;
        continue;
      }
    }
    out += static_cast<wchar_t>(cp);
    i += length;
  }
  return kUtf8Valid;
}

}  // namespace Internal
}  // namespace ServiceModel
