// The rendering of trees: one node a line, every value escaped so that it stays on its line,
// and different content never rendering alike.
#include <functional>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "service_model/DataTypes.h"

namespace {

using namespace ServiceModel::DataTypes;

// The type and the name "t" stay fixed, so only the value's part of the line varies between cases.
std::string Text(const std::wstring& value) {
  return ToText(ScalarType<std::wstring>(value, L"t"));
}

TEST(ToTextTest, RendersEveryKindIndentedUnderItsParent) {
  CompositeType root(L"root");
  root.Add(new ScalarType<int>(-3, L"i"));
  root.Add(new ScalarType<bool>(false, L"b"));
  // The unique_ptr owns the node while it is filled, so a throw before release() does not leak it.
  auto numbers = std::make_unique<SequenceType<unsigned int>>(L"n");
  numbers->GetValuePtr()->assign({1, 2});
  root.Add(numbers.release());
  auto dictionary = std::make_unique<DictionaryType>(L"d");
  // Keys stay unset and the values sequence has no elements: a missing part must read "none", a
  // present but empty one must still show its type and name.
  dictionary->SetValues(new AnyTypeSequenceType(L"values"));
  root.Add(dictionary.release());
  root.Add(new AnyTypeServiceType(L"w", new CompositeType(L"inner")));
  root.Add(new CompositeSequenceType(L"s", nullptr));
  EXPECT_EQ(ToText(root),
            "CompositeType \"root\"\n"
            "  ScalarType<int> \"i\" = -3\n"
            "  ScalarType<bool> \"b\" = false\n"
            "  SequenceType<unsigned int> \"n\" = [1, 2]\n"
            "  DictionaryType \"d\"\n"
            "    keys: none\n"
            "    values: AnyTypeSequenceType \"values\"\n"
            "  AnyTypeServiceType \"w\"\n"
            "    CompositeType \"inner\"\n"
            "  CompositeSequenceType \"s\" prototype none\n");
}

TEST(ToTextTest, TextIsUtf8WithBreakingAndInvalidCodeUnitsEscaped) {
  struct Case {
    std::wstring value;
    const char* rendered;
  } cases[] = {
      {L"caf\u00e9 \U0001F600", "\"caf\xC3\xA9 \xF0\x9F\x98\x80\""},
      {L"a\"b\\c", "\"a\\\"b\\\\c\""},
      {L"line\nfeed\ttab\r", "\"line\\nfeed\\ttab\\r\""},
      {std::wstring(L"nul") + L'\0' + L"\x7f\x85\u2028", "\"nul\\u{0}\\u{7F}\\u{85}\\u{2028}\""},
      {std::wstring(1, static_cast<wchar_t>(0xD800)) + L"x", "\"\\u{D800}x\""},
      {std::wstring(1, static_cast<wchar_t>(0xDFFF)), "\"\\u{DFFF}\""},
      // Format characters, which would reorder or hide what follows: the bidirectional
      // controls, a zero-width space, a byte order mark.
      {L"a\u202Eb\u2066c\u2069\u200B\uFEFF",
       "\"a\\u{202E}b\\u{2066}c\\u{2069}\\u{200B}\\u{FEFF}\""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Text(c.value), std::string("ScalarType<std::wstring> \"t\" = ") + c.rendered + "\n");
  }
}

TEST(ToTextTest, DifferentContentNeverRendersAlike) {
  using Make = std::function<std::unique_ptr<ServiceType>()>;
  const auto text = [](std::wstring value) -> Make {
    // Captured by copy, since the factory runs in the loop below, when the parameter `value` is
    // gone.
    return [value] { return std::make_unique<ScalarType<std::wstring>>(value, L"t"); };
  };
  struct Pair {
    const char* name;
    Make a;
    Make b;
  } pairs[] = {
      {"escaped text against the escape's own characters",
       text(std::wstring(1, static_cast<wchar_t>(0xD800))), text(L"\\u{D800}")},
      {"newline against backslash n", text(L"\n"), text(L"\\n")},
      {"quote inside against two names",
       [] { return std::make_unique<ScalarType<std::wstring>>(L"\" = \"", L"t"); },
       [] { return std::make_unique<ScalarType<std::wstring>>(L"", L"t\" = \""); }},
      {"number kinds", [] { return std::make_unique<ScalarType<int>>(1, L"n"); },
       [] { return std::make_unique<ScalarType<unsigned int>>(1u, L"n"); }},
      {"empty wrapper against wrapped empty composite",
       [] { return std::make_unique<AnyTypeServiceType>(L"w", nullptr); },
       [] { return std::make_unique<AnyTypeServiceType>(L"w", new CompositeType(L"")); }},
      {"missing keys against empty keys", [] { return std::make_unique<DictionaryType>(L"d"); },
       [] {
         auto d = std::make_unique<DictionaryType>(L"d");
         d->SetKeys(new SequenceType<std::wstring>(L"keys"));
         return d;
       }},
  };
  for (const Pair& p : pairs) {
    // The trees are temporaries that live to the end of this statement, so ToText can read them
    // through plain references.
    EXPECT_NE(ToText(*p.a()), ToText(*p.b())) << p.name;
  }
}

}  // namespace
