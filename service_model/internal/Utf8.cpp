#include "service_model/internal/Utf8.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "service_model/internal/QuotedInput.h"

namespace ServiceModel {
namespace Internal {
namespace {

void AppendEscape(std::string& out, std::uint32_t value) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "\\u{%X}", static_cast<unsigned>(value));
  out += buffer;
}

// The caller must have ruled out surrogates and values past U+10FFFF, as nothing is checked here.
// For example, U+20AC takes the three-byte branch and gives E2 82 AC.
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
        if (IsEscapedInLine(cp)) {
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
      // Drops the sign bits that the cast would spread over the upper half if a 16-bit wchar_t
      // were signed.
      unit &= 0xFFFF;
      if (IsHighSurrogate(unit) && i + 1 < text.size()) {
        const std::uint32_t next = static_cast<std::uint32_t>(text[i + 1]) & 0xFFFF;
        if (IsLowSurrogate(next)) {
          // For example, D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
          AppendCodePoint(out, 0x10000 + ((unit - 0xD800) << 10) + (next - 0xDC00), mode);
          ++i;
          continue;
        }
      }
    }
    // A surrogate that gets here has no partner, since a joined pair has already continued the
    // loop.
    if (IsSurrogate(unit) || unit > 0x10FFFF) {
      AppendEscape(out, unit);
    } else {
      AppendCodePoint(out, unit, mode);
    }
  }
}

namespace {

// Drops whatever was decoded so far, so a caller never sees part of a faulty text.
std::wstring Refused(std::size_t* badOffset, std::size_t offset) {
  *badOffset = offset;
  return std::wstring();
}

}  // namespace

std::size_t WriteExactUtf8(char* out, std::wstring_view text, std::size_t* badIndex) noexcept {
  char* to = out;
  const std::size_t size = text.size();
  for (std::size_t i = 0; i < size; ++i) {
    std::uint32_t unit = static_cast<std::uint32_t>(text[i]);
    if (unit < 0x80) {
      *to++ = static_cast<char>(unit);
      continue;
    }
    if constexpr (sizeof(wchar_t) == 2) {
      unit &= 0xFFFF;
      if (IsHighSurrogate(unit) && i + 1 < size) {
        const std::uint32_t next = static_cast<std::uint32_t>(text[i + 1]) & 0xFFFF;
        if (IsLowSurrogate(next)) {
          unit = 0x10000 + ((unit - 0xD800) << 10) + (next - 0xDC00);
          ++i;
        }
      }
    }
    if (IsSurrogate(unit) || unit > 0x10FFFF) {
      *badIndex = i;
      return kNotUnicode;
    }
    if (unit < 0x800) {
      *to++ = static_cast<char>(0xC0 | (unit >> 6));
    } else {
      if (unit < 0x10000) {
        *to++ = static_cast<char>(0xE0 | (unit >> 12));
      } else {
        *to++ = static_cast<char>(0xF0 | (unit >> 18));
        *to++ = static_cast<char>(0x80 | ((unit >> 12) & 0x3F));
      }
      *to++ = static_cast<char>(0x80 | ((unit >> 6) & 0x3F));
    }
    *to++ = static_cast<char>(0x80 | (unit & 0x3F));
  }
  return static_cast<std::size_t>(to - out);
}

namespace {

// The length of the strict UTF-8 sequence of more than one byte that starts at `i` (whose
// lead is not ASCII), with its scalar value in `*cp`; 0 when the bytes there are none.
std::size_t ReadSequence(const unsigned char* bytes, std::size_t size, std::size_t i,
                         std::uint32_t* cp) noexcept {
  const std::uint32_t lead = bytes[i];
  // The sequence length, and the least value it may carry (anything less is overlong).
  std::size_t length;
  std::uint32_t least;
  std::uint32_t value;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    least = 0x80;
    value = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    least = 0x800;
    value = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    least = 0x10000;
    value = lead & 0x07;
  } else {
    return 0;
  }
  if (size - i < length) return 0;
  for (std::size_t k = 1; k < length; ++k) {
    const std::uint32_t next = bytes[i + k];
    if ((next & 0xC0) != 0x80) return 0;
    value = (value << 6) | (next & 0x3F);
  }
  if (value < least || value > 0x10FFFF || IsSurrogate(value)) return 0;
  *cp = value;
  return length;
}

}  // namespace

std::wstring DecodeUtf8(const char* data, std::size_t size, std::size_t* badOffset) {
  *badOffset = kUtf8Valid;
  const auto* bytes = reinterpret_cast<const unsigned char*>(data);
  std::size_t i = 0;
  while (i < size && bytes[i] < 0x80) ++i;
  if (i == size) {
    // Most texts are ASCII throughout: made in one allocation and one pass (assign() would
    // go through a temporary string for bytes that are not wchar_t).
    return std::wstring(bytes, bytes + size);
  }
  // Sized by a count first, so that the text keeps no room it does not use (one character
  // per byte would hold three times what a text of three-byte characters needs): one code
  // unit per byte that starts a sequence, two where wchar_t is 16 bits and the sequence is
  // of four bytes. The count is exact for valid UTF-8 and more than what is written before a
  // fault otherwise; written in place, then cut to what was written.
  std::size_t units = i;
  for (std::size_t k = i; k < size; ++k) {
    units += (bytes[k] & 0xC0) != 0x80 ? 1 : 0;
    if constexpr (sizeof(wchar_t) == 2) units += bytes[k] >= 0xF0 ? 1 : 0;
  }
  std::wstring out(units, L'\0');
  wchar_t* const begin = &out[0];
  std::copy(bytes, bytes + i, begin);
  wchar_t* to = begin + i;
  while (i < size) {
    const std::uint32_t lead = bytes[i];
    if (lead < 0x80) {
      *to++ = static_cast<wchar_t>(lead);
      ++i;
      continue;
    }
    std::uint32_t cp;
    const std::size_t length = ReadSequence(bytes, size, i, &cp);
    if (length == 0) return Refused(badOffset, i);
    if constexpr (sizeof(wchar_t) == 2) {
      if (cp >= 0x10000) {
        *to++ = static_cast<wchar_t>(0xD800 + ((cp - 0x10000) >> 10));
        *to++ = static_cast<wchar_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
        i += length;
        continue;
      }
    }
    *to++ = static_cast<wchar_t>(cp);
    i += length;
  }
  out.resize(static_cast<std::size_t>(to - begin));
  return out;
}

std::size_t CheckUtf8(const char* data, std::size_t size) noexcept {
  const auto* bytes = reinterpret_cast<const unsigned char*>(data);
  std::size_t i = 0;
  while (i < size) {
    if (bytes[i] < 0x80) {
      ++i;
      continue;
    }
    std::uint32_t cp;
    const std::size_t length = ReadSequence(bytes, size, i, &cp);
    if (length == 0) return i;
    i += length;
  }
  return kUtf8Valid;
}

}  // namespace Internal
}  // namespace ServiceModel
