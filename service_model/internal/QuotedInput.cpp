#include "service_model/internal/QuotedInput.h"

#include <utility>

namespace ServiceModel {
namespace Internal {
namespace {

constexpr wchar_t kHex[] = L"0123456789ABCDEF";

// Builds one quoted text, a character at a time; past kQuotedCodePoints it only counts.
class Quote {
 public:
  Quote() { m_Out += L'"'; }

  // A Unicode scalar value, or (`scalar` false) a code unit or byte shown as an escape.
  void Add(std::uint32_t value, bool scalar, const wchar_t* escape) {
    if (m_Count++ >= kQuotedCodePoints) return;
    if (!scalar) {
      Escape(escape, value);
      return;
    }
    switch (value) {
      case '"':
        m_Out += L"\\\"";
        return;
      case '\\':
        m_Out += L"\\\\";
        return;
      case '\n':
        m_Out += L"\\n";
        return;
      case '\r':
        m_Out += L"\\r";
        return;
      case '\t':
        m_Out += L"\\t";
        return;
      default:
        break;
    }
    if (IsEscapedInLine(value)) {
      Escape(L"\\u{", value);
      return;
    }
    if constexpr (sizeof(wchar_t) == 2) {
      if (value >= 0x10000) {
        m_Out += static_cast<wchar_t>(0xD800 + ((value - 0x10000) >> 10));
        m_Out += static_cast<wchar_t>(0xDC00 + ((value - 0x10000) & 0x3FF));
        return;
      }
    }
    m_Out += static_cast<wchar_t>(value);
  }

  std::wstring Done() {
    m_Out += L'"';
    if (m_Count > kQuotedCodePoints) {
      m_Out += L"... (" + std::to_wstring(m_Count) + L" characters)";
    }
    return std::move(m_Out);
  }

 private:
  void Escape(const wchar_t* escape, std::uint32_t value) {
    m_Out += escape;
    wchar_t digits[8];
    std::size_t n = 0;
    do {
      digits[n++] = kHex[value & 15];
      value >>= 4;
    } while (value != 0);
    while (n > 0) m_Out += digits[--n];
    m_Out += L'}';
  }

  std::wstring m_Out;
  std::size_t m_Count = 0;
};

bool IsSurrogate(std::uint32_t u) { return u >= 0xD800 && u <= 0xDFFF; }

}  // namespace

std::wstring QuoteInput(const std::wstring& text) {
  Quote quote;
  const std::size_t size = text.size();
  for (std::size_t i = 0; i < size; ++i) {
    std::uint32_t unit = static_cast<std::uint32_t>(text[i]);
    if constexpr (sizeof(wchar_t) == 2) {
      unit &= 0xFFFF;
      if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < size) {
        const std::uint32_t next = static_cast<std::uint32_t>(text[i + 1]) & 0xFFFF;
        if (next >= 0xDC00 && next <= 0xDFFF) {
          unit = 0x10000 + ((unit - 0xD800) << 10) + (next - 0xDC00);
          ++i;
        }
      }
    }
    const bool scalar = !IsSurrogate(unit) && unit <= 0x10FFFF;
    quote.Add(unit, scalar, L"\\u{");
  }
  return quote.Done();
}

std::wstring QuoteInputUtf8(std::string_view utf8) {
  Quote quote;
  const auto* bytes = reinterpret_cast<const unsigned char*>(utf8.data());
  const std::size_t size = utf8.size();
  std::size_t i = 0;
  while (i < size) {
    const std::uint32_t lead = bytes[i];
    std::size_t length = 0;
    std::uint32_t least = 0;
    std::uint32_t cp = 0;
    if (lead < 0x80) {
      length = 1;
      cp = lead;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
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
    }
    bool valid = length != 0 && size - i >= length;
    for (std::size_t k = 1; valid && k < length; ++k) {
      const std::uint32_t next = bytes[i + k];
      valid = (next & 0xC0) == 0x80;
      cp = (cp << 6) | (next & 0x3F);
    }
    valid = valid && cp >= least && cp <= 0x10FFFF && !IsSurrogate(cp);
    if (valid) {
      quote.Add(cp, true, nullptr);
      i += length;
    } else {
      quote.Add(lead, false, L"\\x{");
      ++i;
    }
  }
  return quote.Done();
}

}  // namespace Internal
}  // namespace ServiceModel
