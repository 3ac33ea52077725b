// Wide text to UTF-8, for exception messages and tree renderings. Private to the library.
#ifndef SERVICE_MODEL_INTERNAL_UTF8_H_
#define SERVICE_MODEL_INTERNAL_UTF8_H_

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

}  // namespace Internal
}  // namespace ServiceModel

#endif  // SERVICE_MODEL_INTERNAL_UTF8_H_
