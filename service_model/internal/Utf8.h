// Wide text to UTF-8 and back: escaped for exception messages and tree renderings, exact for
// the wire forms. Private to the library.
#ifndef SERVICE_MODEL_INTERNAL_UTF8_H_
#define SERVICE_MODEL_INTERNAL_UTF8_H_

#include <cstddef>
#include <string>

namespace ServiceModel {
namespace Internal {

enum class Utf8Mode {
  // Only code units that are no Unicode scalar value are escaped, as \u{XXXX}.
  Plain,
  // Also quotes, backslashes and control and line-breaking characters, so that the text
  // stays on one line between quotes and different texts never render alike.
  Quoted,
};

// Appends `text` to `out` in UTF-8. wchar_t is UTF-16 on Windows (surrogate pairs are joined,
// lone surrogates escaped) and UTF-32 elsewhere (surrogates and values past U+10FFFF escaped).
void AppendUtf8(std::string& out, const std::wstring& text, Utf8Mode mode);

inline constexpr std::size_t kUtf8Valid = static_cast<std::size_t>(-1);

// The length in UTF-8 of `text` when every character of it is a Unicode scalar value (pairs
// of surrogates joined where wchar_t is 16 bits); otherwise kUtf8Valid, with the index of the
// first code unit that is none in `*badIndex`.
std::size_t ExactUtf8Length(const std::wstring& text, std::size_t* badIndex) noexcept;
// Appends `text`, which ExactUtf8Length accepted, in UTF-8.
void AppendExactUtf8(std::string& out, const std::wstring& text);
// Replaces `out` with the decoding of `size` bytes of strict UTF-8 (no overlong forms, no
// surrogates, nothing past U+10FFFF). Returns kUtf8Valid, or the offset of the first byte of
// the sequence that is not valid UTF-8.
std::size_t DecodeUtf8(const char* data, std::size_t size, std::wstring& out);

}  // namespace Internal
}  // namespace ServiceModel

#endif  // SERVICE_MODEL_INTERNAL_UTF8_H_
