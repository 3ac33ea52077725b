// The dictionary encoders on their own: key order, empty maps, and nodes that are refused.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "framework/DictionaryEncoders.h"
#include "service_model/DataTypes.h"
#include "support/Raised.h"

namespace {

using namespace ServiceModel::DataTypes;

// Casts to a reference, so keys of another kind throw std::bad_cast instead of being misread. The
// vector is returned by value and stays valid after the node is freed.
std::vector<std::wstring> KeysOf(DictionaryType& node) {
  return *dynamic_cast<SequenceType<std::wstring>&>(*node.GetKeys()).GetValuePtr();
}

// Each element is a wrapper named value, with the scalar inside it, so two steps lead to the
// number. The order of the sequence is kept, to be compared with that of the keys.
std::vector<unsigned int> ValuesOf(DictionaryType& node) {
  std::vector<unsigned int> values;
  auto& sequence = dynamic_cast<AnyTypeSequenceType&>(*node.GetValues());
  for (auto it = sequence.BeginIterator(); it != sequence.EndIterator(); ++it) {
    EXPECT_EQ((*it)->GetName(), L"value");
    values.push_back(dynamic_cast<ScalarType<unsigned int>&>(*(*it)->GetValue()).GetValue());
  }
  return values;
}

TEST(StoreDictionaryTest, KeysInCodeUnitOrderWithEachValueAtItsKeysIndex) {
  Dictionary map;
  map[L"b"] = AnyType(new ScalarType<unsigned int>(2, L""));
  map[L"a"] = AnyType(new ScalarType<unsigned int>(1, L""));
  map[L"B"] = AnyType(new ScalarType<unsigned int>(3, L""));
  map[L"ab"] = AnyType(new ScalarType<unsigned int>(4, L""));
  std::unique_ptr<DictionaryType> node(StoreDictionary(L"Bag", map));
  EXPECT_EQ(node->GetName(), L"Bag");
  EXPECT_EQ(node->GetKeys()->GetName(), L"keys");
  EXPECT_EQ(node->GetValues()->GetName(), L"values");
  // B is 0x42 and a is 0x61, so the capital comes first, and a precedes ab as its prefix. The
  // values 3, 1, 4, 2 below are those of B, a, ab, b in that same order.
  EXPECT_EQ(KeysOf(*node), (std::vector<std::wstring>{L"B", L"a", L"ab", L"b"}));
  EXPECT_EQ(ValuesOf(*node), (std::vector<unsigned int>{3, 1, 4, 2}));
}

// Both sequences must be there even without entries, since InitDictionary refuses a dictionary
// that lacks its keys or its values.
TEST(StoreDictionaryTest, EmptyMapStillHasBothSequences) {
  Dictionary map;
  std::unique_ptr<DictionaryType> node(StoreDictionary(L"Bag", map));
  ASSERT_NE(node->GetKeys(), nullptr);
  ASSERT_NE(node->GetValues(), nullptr);
  EXPECT_EQ(node->GetKeys()->Size(), 0u);
  EXPECT_EQ(node->GetValues()->Size(), 0u);
}

TEST(InitDictionaryTest, EmptyNodeEmptiesTheMapAndANullNodeIsRefused) {
  Dictionary map;
  map[L"old"] = AnyType();
  Dictionary empty;
  std::unique_ptr<DictionaryType> node(StoreDictionary(L"Bag", empty));
  InitDictionary(node.get(), map);
  EXPECT_TRUE(map.empty());

  map[L"old"] = AnyType();
  auto e = Support::Raised([&] { InitDictionary(nullptr, map); });
  ASSERT_TRUE(e);
  EXPECT_EQ(e->GetCode(), ServiceModel::kMalformedTree);
  EXPECT_EQ(e->GetSource(), "ServiceModel::DataTypes::InitDictionary");
  // The old entry is still there: a null node is refused before the map is emptied.
  EXPECT_EQ(map.size(), 1u);
}

// A dictionary's name comes with the tree, from anyone: the error quotes it cut and escaped,
// so that its description stays one short line.
TEST(InitDictionaryTest, AMissingPartQuotesTheNameCutAndEscaped) {
  // Three characters and 297 times n make the 300 that the error reports. The line feed and
  // U+202E, which reverses the text direction, are the ones to be escaped.
  const std::wstring name = L"x\n\u202E" + std::wstring(297, L'n');
  // In the first round the node has neither part and the error names the keys, so they are looked
  // at before the values. In the second only the values are missing.
  for (bool keys : {false, true}) {
    SCOPED_TRACE(keys ? "no values" : "no keys");
    DictionaryType node(name);
    if (keys) node.SetKeys(new SequenceType<std::wstring>(L"keys"));
    Dictionary map;
    auto e = Support::Raised([&] { InitDictionary(&node, map); });
    ASSERT_TRUE(e);
    EXPECT_EQ(e->GetCode(), ServiceModel::kMalformedTree);
    // The cut counts characters of the name before escaping: x, the line feed, U+202E and 61 times
    // n are 64, though their escaped text is longer.
    EXPECT_EQ(e->GetDescription(), std::wstring(L"dictionary \"x\\n\\u{202E}") +
                                       std::wstring(61, L'n') + L"\"... (300 characters) has no " +
                                       (keys ? L"values of kind AnyTypeSequenceType"
                                             : L"keys of kind SequenceType<std::wstring>"));
  }
}

}  // namespace
