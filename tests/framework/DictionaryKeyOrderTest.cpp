// InitDictionary inserts keys that arrive in ascending order without a search; keys in any
// other order, and duplicates, must still give the map its distinct keys, the last duplicate
// winning.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "framework/DictionaryEncoders.h"
#include "service_model/AnyTypeServiceType.h"
#include "service_model/ScalarType.h"
#include "service_model/SequenceType.h"

namespace {

using namespace ServiceModel::DataTypes;

// A dictionary node whose i-th key holds the number i.
std::unique_ptr<DictionaryType> MakeNode(const std::vector<std::wstring>& keys) {
  auto node = std::make_unique<DictionaryType>(L"bag");
  auto keyNode = std::make_unique<SequenceType<std::wstring>>(L"keys");
  *keyNode->GetValuePtr() = keys;
  auto values = std::make_unique<AnyTypeSequenceType>(L"values");
  // Each value is its own position, so the number found later under a key tells which occurrence
  // of that key won.
  for (unsigned int i = 0; i < keys.size(); ++i) {
    auto value = std::make_unique<ScalarType<unsigned int>>(i, L"");
    auto wrapper = std::make_unique<AnyTypeServiceType>(L"value", value.get());
    // The wrapper owns the scalar once it is constructed. Releasing afterwards keeps the scalar
    // owned if making the wrapper throws; the sequence takes the wrapper over in the same way.
    value.release();
    values->Add(wrapper.get());
    wrapper.release();
  }
  node->SetKeys(keyNode.release());
  node->SetValues(values.release());
  return node;
}

std::map<std::wstring, unsigned int> Numbers(const Dictionary& map) {
  std::map<std::wstring, unsigned int> numbers;
  for (const auto& [key, value] : map) {
    numbers[key] = dynamic_cast<ScalarType<unsigned int>&>(*value.GetServiceType()).GetValue();
  }
  return numbers;
}

TEST(DictionaryKeyOrderTest, AnyOrderGivesDistinctKeysLastDuplicateWinning) {
  struct Case {
    const char* name;
    std::vector<std::wstring> keys;
    std::map<std::wstring, unsigned int> expected;
  };
  const Case cases[] = {
      {"ascending", {L"a", L"b", L"c"}, {{L"a", 0}, {L"b", 1}, {L"c", 2}}},
      {"descending", {L"c", L"b", L"a"}, {{L"a", 2}, {L"b", 1}, {L"c", 0}}},
      {"duplicate of the last", {L"a", L"b", L"b"}, {{L"a", 0}, {L"b", 2}}},
      {"duplicate of an earlier", {L"b", L"a", L"c", L"b"}, {{L"a", 1}, {L"b", 3}, {L"c", 2}}},
  };
  // For the keys b, a, c, b the positions are 0 to 3, so b ends with 3, not 0, and the map has
  // three entries.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Dictionary map;
    // The expected maps have no "stale" key, so an entry surviving from before the call fails the
    // comparison.
    map[L"stale"] = AnyType(new ScalarType<unsigned int>(99u, L""));
    // The node is a temporary that dies at the end of this statement. Numbers reads the map
    // afterwards, so the map needs values of its own.
    InitDictionary(MakeNode(c.keys).get(), map);
    EXPECT_EQ(Numbers(map), c.expected);
  }
}

}  // namespace
