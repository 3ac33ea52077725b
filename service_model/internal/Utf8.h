// Wide text to UTF-8 and back: escaped for exception messages and tree renderings, exact for
// the wire forms. Private to the library.
#ifndef VEXLOCOMMON_SERVICE_MODEL_INTERNAL_UTF8_H_
#define VEXLOCOMMON_SERVICE_MODEL_INTERNAL_UTF8_H_

#include <cstddef>
#include <string>
#include <string_view>

namespace ServiceModel {
namespace Internal {

enum class Utf8Mode {
  // Only code units that are no Unicode scalar value are escaped, as \u{XXXX}.
  Plain,
  // Also quotes, backslashes and the characters IsEscapedInLine() names (controls, line
  // breaks, format characters such as the bidirectional controls), so that the text stays
  // on one line between quotes, in its own order, and different texts never render alike.
  Quoted,
};

// Appends `text` to `out` in UTF-8. wchar_t is UTF-16 on Windows (surrogate pairs are joined,
// lone surrogates escaped) and UTF-32 elsewhere (surrogates and values past U+10FFFF escaped).
void AppendUtf8(std::string& out, const std::wstring& text, Utf8Mode mode);

// `ascii` as a wide text, for the fixed English parts of error descriptions.
inline std::wstring Widen(const char* ascii) {
  return std::wstring(ascii, ascii + std::char_traits<char>::length(ascii));
}

inline constexpr std::size_t kUtf8Valid = static_cast<std::size_t>(-1);

inline constexpr std::size_t kNotUnicode = static_cast<std::size_t>(-1);

// The most bytes WriteExactUtf8 writes for one code unit of a wide text.
inline constexpr std::size_t kMaxUtf8PerUnit = sizeof(wchar_t) == 2 ? 3 : 4;

// Writes `text` in UTF-8 to `out`, which has room for kMaxUtf8PerUnit bytes per code unit,
// when every character of it is a Unicode scalar value (pairs of surrogates joined where
// wchar_t is 16 bits), and returns the bytes written; otherwise returns kNotUnicode, with the
// index of the first code unit that is none in `*badIndex`.
std::size_t WriteExactUtf8(char* out, std::wstring_view text, std::size_t* badIndex) noexcept;
// The decoding of `size` bytes of strict UTF-8 (no overlong forms, no surrogates, nothing past
// U+10FFFF), with `*badOffset` set to kUtf8Valid; or, for bytes that are not valid UTF-8, an
// empty text with `*badOffset` set to the offset of the first byte of the faulty sequence.
std::wstring DecodeUtf8(const char* data, std::size_t size, std::size_t* badOffset);
// The check DecodeUtf8 makes, without the text: kUtf8Valid, or the offset of the first byte of
// the faulty sequence.
std::size_t CheckUtf8(const char* data, std::size_t size) noexcept;

}  // namespace Internal
}  // namespace ServiceModel

#endif  // VEXLOCOMMON_SERVICE_MODEL_INTERNAL_UTF8_H_
