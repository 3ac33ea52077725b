// The port record: its property bag through the tree, and deep copies.
#include <memory>
#include <string>
#include <vector>

#include "messages/MessageFixtures.h"
#include "support/Raised.h"

namespace {

using namespace Fixtures;
using ServiceModel::DataTypes::AnyTypeSequenceType;
using ServiceModel::DataTypes::AnyTypeServiceType;
using ServiceModel::DataTypes::DictionaryType;
using ServiceModel::DataTypes::SequenceType;

// A PortInfo tree whose bag holds `keys` and one value per entry of `values`.
std::unique_ptr<CompositeType> PortTree(std::initializer_list<const wchar_t*> keys,
                                        std::initializer_list<unsigned int> values) {
  // The two lists are filled independently, so a caller can ask for unequal counts or repeated
  // keys. Keys and values are paired only by position: {b, a} with {2, 1} means b is 2 and a is 1.
  auto keyNode = std::make_unique<SequenceType<std::wstring>>(L"keys");
  for (const wchar_t* key : keys) keyNode->GetValuePtr()->push_back(key);
  auto valueNode = std::make_unique<AnyTypeSequenceType>(L"values");
  for (unsigned int value : values) {
    // Each number sits two levels down, a scalar inside an AnyTypeServiceType element, and it is
    // the scalar that NumberOf looks for after the tree has been read.
    valueNode->Add(new AnyTypeServiceType(L"value", new ScalarType<unsigned int>(value, L"")));
  }
  auto bag = std::make_unique<DictionaryType>(L"PropertyBag");
  // From here on each release() hands the node to its new parent, so the unique_ptr no longer
  // deletes it.
  bag->SetKeys(keyNode.release());
  bag->SetValues(valueNode.release());
  auto root = std::make_unique<CompositeType>(L"item");
  root->Add(bag.release());
  return root;
}

// Returns 0 both for a value without a node and for a node of another type, so the tests expect
// nonzero numbers to tell a hit from a miss. An absent key makes at() throw std::out_of_range
// instead.
unsigned int NumberOf(const PortInfo& port, const std::wstring& key) {
  auto* node = dynamic_cast<ScalarType<unsigned int>*>(port.m_PropertyBag.at(key).GetServiceType());
  return node != nullptr ? node->GetValue() : 0;
}

// The keys of the dictionary that `port` stores, in stored order.
std::vector<std::wstring> StoredKeys(PortInfo& port) {
  std::unique_ptr<ServiceType> stored(port.StoreTo(L"item"));
  // The dictionary is taken to be the root's first child. A root that is no CompositeType throws
  // std::bad_cast, while a first child of another kind ends in the marker text below.
  auto* bag = dynamic_cast<DictionaryType*>(*dynamic_cast<CompositeType&>(*stored).BeginIterator());
  auto* keys = bag != nullptr ? dynamic_cast<SequenceType<std::wstring>*>(bag->GetKeys()) : nullptr;
  // The marker keeps a missing keys node distinct from an empty dictionary. The keys are returned
  // as a copy because the stored tree dies with this function.
  return keys != nullptr ? *keys->GetValuePtr() : std::vector<std::wstring>{L"(no keys node)"};
}

TEST(PortInfoTest, InitFromReplacesTheBagWithTheTreesProperties) {
  PortInfo port;
  // A key the tree does not have: the size of 2 below holds only if reading drops it rather than
  // merging into the old bag.
  port.m_PropertyBag[L"gone"] = AnyType(new ScalarType<unsigned int>(1, L""));
  auto tree = PortTree({L"b", L"a"}, {2, 1});
  port.InitFrom(tree.get());
  ASSERT_EQ(port.m_PropertyBag.size(), 2u);
  EXPECT_EQ(NumberOf(port, L"a"), 1u);
  EXPECT_EQ(NumberOf(port, L"b"), 2u);
  tree.reset();  // the bag holds copies of its own
  EXPECT_EQ(NumberOf(port, L"b"), 2u);

  // The tree listed b before a, yet storing writes a first: the order comes from the bag, not from
  // the tree that was read.
  EXPECT_EQ(StoredKeys(port), (std::vector<std::wstring>{L"a", L"b"}));
}

// Wide strings are UTF-16 on Windows and UTF-32 on Linux, and the bag is ordered by
// std::wstring's code units: U+1F600 is the surrogate pair D83D DE00 in UTF-16, below U+FFFD,
// and one unit above it in UTF-32. Keys and texts outside the Basic Multilingual Plane keep
// every unit through the tree on both.
TEST(PortInfoTest, BagOrderFollowsTheCodeUnitsOfThePlatformsWideStrings) {
  const std::wstring emoji = L"\U0001F600";
  const std::wstring replacement = L"\uFFFD";
  ASSERT_EQ(emoji.size(), sizeof(wchar_t) == 2 ? 2u : 1u);
  const std::vector<std::wstring> order = sizeof(wchar_t) == 2
                                              ? std::vector<std::wstring>{emoji, replacement}
                                              : std::vector<std::wstring>{replacement, emoji};
  PortInfo port;
  // The text value carries the emoji too, so the round trip covers values as well as keys.
  port.m_PropertyBag[replacement] = AnyType(new ScalarType<std::wstring>(L"x" + emoji, L""));
  port.m_PropertyBag[emoji] = AnyType(new ScalarType<unsigned int>(1, L""));
  EXPECT_EQ(StoredKeys(port), order);

  std::unique_ptr<ServiceType> tree(port.StoreTo(nullptr));
  PortInfo received;
  received.InitFrom(tree.get());
  std::vector<std::wstring> keys;
  // Walks the received bag itself, so its order is checked apart from the stored keys above.
  for (const auto& property : received.m_PropertyBag) keys.push_back(property.first);
  EXPECT_EQ(keys, order);
  EXPECT_EQ(NumberOf(received, emoji), 1u);
  auto* text = dynamic_cast<ScalarType<std::wstring>*>(
      received.m_PropertyBag.at(replacement).GetServiceType());
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->GetValue(), L"x" + emoji);
}

TEST(PortInfoTest, UnequalCountsRaise201AndKeepTheBag) {
  PortInfo port;
  Fill(port);
  const std::string before = Members(port);
  // Two keys against three values. The bag is compared with its earlier text at the end, so the
  // count has to be checked before any entry is replaced.
  auto tree = PortTree({L"x", L"y"}, {1, 2, 3});
  auto e = Support::Raised([&] { port.InitFrom(tree.get()); });
  ASSERT_TRUE(e);
  EXPECT_EQ(e->GetCode(), ServiceModel::kUnequalKeyValueCount);
  EXPECT_EQ(e->GetDescription(), L"The number of key and value elements must be equal");
  // what() is the source, a colon and a space, then the description; GetDescription() gives the
  // bare wide text.
  EXPECT_STREQ(e->what(),
               "ServiceModel::DataTypes::InitDictionary: The number of key and value elements "
               "must be equal");
  EXPECT_EQ(e->GetSource(), "ServiceModel::DataTypes::InitDictionary");
  EXPECT_EQ(Members(port), before);
}

TEST(PortInfoTest, DuplicateKeysKeepTheLastValue) {
  PortInfo port;
  // Pairs in order are x=1, y=2, x=3. The second x overwrites the first without an error, leaving
  // two entries with x at 3.
  auto tree = PortTree({L"x", L"y", L"x"}, {1, 2, 3});
  port.InitFrom(tree.get());
  ASSERT_EQ(port.m_PropertyBag.size(), 2u);
  EXPECT_EQ(NumberOf(port, L"x"), 3u);
  EXPECT_EQ(NumberOf(port, L"y"), 2u);
}

TEST(PortInfoTest, CopiesAreDeepAndIndependent) {
  PortInfo source;
  Fill(source);
  const std::string before = Members(source);
  PortInfo constructed(source);
  std::unique_ptr<ServiceModel::StubProxy::UserParameters> cloned(source.Copy());
  PortInfo assigned;
  assigned = source;
  // All three copies exist before the first is changed, so a node shared between copies would also
  // show up in a later pass. The cast yields null if Copy() returned another class, which the
  // assertion catches.
  for (PortInfo* copy : {&constructed, dynamic_cast<PortInfo*>(cloned.get()), &assigned}) {
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(Members(*copy), before);
    EXPECT_NE(copy->m_PropertyBag.at(L"BaudRate").GetServiceType(),
              source.m_PropertyBag.at(L"BaudRate").GetServiceType());
    // Three changes at different depths: an entry removed, an entry added, and a value written
    // inside an existing node. Only the last would reach the source if the copy had duplicated the
    // map but shared its nodes.
    copy->m_PropertyBag.erase(L"PortName");
    copy->m_PropertyBag[L"New"] = AnyType();
    dynamic_cast<ScalarType<unsigned int>&>(*copy->m_PropertyBag.at(L"BaudRate").GetServiceType())
        .SetValue(1);
  }
  EXPECT_EQ(Members(source), before);
}

TEST(PortInfoTest, EmptyPropertyValueSurvivesTheRoundTrip) {
  PortInfo source;
  source.m_PropertyBag[L"empty"] = AnyType();
  std::unique_ptr<ServiceType> tree(source.StoreTo(nullptr));
  PortInfo received;
  received.InitFrom(tree.get());
  // Checked first because at() would throw on a lost key; the entry must exist and still have no
  // node.
  ASSERT_EQ(received.m_PropertyBag.count(L"empty"), 1u);
  EXPECT_EQ(received.m_PropertyBag.at(L"empty").GetServiceType(), nullptr);
}

TEST(PortInfoTest, MalformedBagsAreRefusedWith202AndKeepTheBag) {
  struct Case {
    const char* name;
    bool keys;
    bool values;
    // Read only when keys is true.
    bool keysOfAnotherKind;
  } cases[] = {{"no keys", false, true, false},
               {"no values", true, false, false},
               {"neither", false, false, false},
               {"keys of another kind", true, true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto bag = std::make_unique<DictionaryType>(L"PropertyBag");
    if (c.keys) {
      // The cast gives both arms of the conditional a common type, as the two node classes are
      // different.
      bag->SetKeys(c.keysOfAnotherKind ? static_cast<ServiceType*>(new AnyTypeSequenceType(L"keys"))
                                       : new SequenceType<std::wstring>(L"keys"));
    }
    // Both sequences stay empty, so in the last case the counts agree at zero and only the kind of
    // the keys node can cause the refusal.
    if (c.values) bag->SetValues(new AnyTypeSequenceType(L"values"));
    CompositeType root(L"PortInfo");
    root.Add(bag.release());
    PortInfo port;
    Fill(port);
    const std::string before = Members(port);
    auto e = Support::Raised([&] { port.InitFrom(&root); });
    ASSERT_TRUE(e);
    EXPECT_EQ(e->GetCode(), ServiceModel::kMalformedTree);
    // The fault lies inside the dictionary, so the source is InitDictionary and not the message's
    // own InitFrom.
    EXPECT_EQ(e->GetSource(), "ServiceModel::DataTypes::InitDictionary");
    EXPECT_EQ(Members(port), before);
  }
}

TEST(PortInfoTest, BothScalarKindsComeBackAlike) {
  PortInfo source;
  source.m_PropertyBag[L"n"] = AnyType(new ScalarType<unsigned int>(kMax, L"number"));
  source.m_PropertyBag[L"t"] = AnyType(new ScalarType<std::wstring>(kWideText, L"text"));
  std::unique_ptr<ServiceType> tree(source.StoreTo(nullptr));
  PortInfo received;
  received.InitFrom(tree.get());
  std::unique_ptr<ServiceType> again(received.StoreTo(nullptr));
  // Compares two stored trees, one from before and one from after a read, so a change to either
  // kind of scalar that shows in the text fails here.
  EXPECT_EQ(ToText(*again), ToText(*tree));
}

}  // namespace
