// The direct road (VexloWire.h) against the tree road: the same bytes for every message, and
// for any bytes the same message or the same error, with a refused message left as it was.
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "messages/MessageFixtures.h"
#include "support/MessageFill.h"
#include "support/TwoRoads.h"

namespace {

using namespace Fixtures;
using namespace ServiceModel::DataTypes;
using ServiceModel::ServiceException;

std::string ReadGolden(const std::string& file) {
  std::ifstream in(std::filesystem::path(VEXLO_GOLDEN_DIR) / file, std::ios::binary);
  EXPECT_TRUE(in) << "missing golden file " << file;
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string Describe(const TwoRoads::Outcome& o) {
  if (o.accepted) return "accepted:\n" + o.members;
  return "code " + std::to_string(o.code) + ", " + o.source + ": " +
         ServiceException(o.description, "", 0).what();
}

// Decodes `bytes` as a Message by both roads, into a filled message for the direct one, and
// reports the first difference; an accepted message must also encode directly to the tree
// road's bytes.
template <typename Message>
::testing::AssertionResult Agree(std::string_view bytes, const WireLimits& limits = {}) {
  const TwoRoads::Outcome tree = TwoRoads::ByTree<Message>(bytes, limits);
  Message message;
  Fill(message);
  bool untouched = false;
  const TwoRoads::Outcome direct = TwoRoads::Direct(bytes, message, &untouched, limits);
  if (!(direct == tree)) {
    return ::testing::AssertionFailure()
           << Message::m_TypeName.size() << "-letter class; tree road " << Describe(tree)
           << "\ndirect road " << Describe(direct);
  }
  if (!tree.accepted && !untouched)
    return ::testing::AssertionFailure() << "a refused decode changed the message";
  if (tree.accepted && EncodeBinary(message) != TwoRoads::TreeBytes(message))
    return ::testing::AssertionFailure() << "an accepted message encodes otherwise";
  return ::testing::AssertionSuccess();
}

template <typename Message>
class DirectRoadTest : public ::testing::Test {};
TYPED_TEST_SUITE(DirectRoadTest, AllMessages, MessageNames);

// Every golden file is what the direct encoder writes, and decodes directly to its message.
TYPED_TEST(DirectRoadTest, GoldenFilesAreTheDirectBytes) {
  for (bool filled : {false, true}) {
    TypeParam message;
    if (filled) Fill(message);
    const std::string stem(TypeParam::m_TypeName.begin(), TypeParam::m_TypeName.end());
    const std::string golden = ReadGolden(stem + (filled ? "-filled.bin" : "-default.bin"));
    EXPECT_EQ(EncodeBinary(message), golden) << stem << (filled ? " filled" : " default");
    TypeParam read;
    DecodeBinary(golden, read);
    EXPECT_EQ(Members(read), Members(message));
    EXPECT_TRUE(Agree<TypeParam>(golden));
  }
}

// A port whose scalars bear names decodes directly and encodes back to the same bytes, names
// and all.
TEST(DirectRoadNamedTest, NamedScalarsKeepTheirNames) {
  const std::string golden = ReadGolden("PortInfo-named.bin");
  PortInfo port;
  DecodeBinary(golden, port);
  EXPECT_EQ(EncodeBinary(port), golden);
  EXPECT_TRUE(Agree<PortInfo>(golden));
}

// Every cut of a golden file, and every byte of it replaced by a few telling values, decodes
// alike by both roads as every class: the faults of the bytes, of the shape and their order.
TYPED_TEST(DirectRoadTest, DamagedGoldenFilesAreRefusedAlike) {
  MessageClasses::ForEach([](auto c) {
    const std::string golden = ReadGolden(std::string(c.name) + "-filled.bin");
    for (std::size_t size = 0; size < golden.size(); ++size) {
      ASSERT_TRUE(Agree<TypeParam>(std::string_view(golden).substr(0, size)))
          << c.name << " cut to " << size;
    }
    for (std::size_t at = 0; at < golden.size(); ++at) {
      for (int value : {0x00, 0x01, 0x0B, 0x80, 0xFF}) {
        std::string bytes = golden;
        bytes[at] = static_cast<char>(value);
        ASSERT_TRUE(Agree<TypeParam>(bytes)) << c.name << " byte " << at << " = " << value;
      }
    }
    ASSERT_TRUE(Agree<TypeParam>(golden + '\0')) << c.name << " with a byte after it";
  });
}

// Depth, node and size limits at and past what the filled message takes: 204 alike.
TYPED_TEST(DirectRoadTest, LimitsAreHeldAlike) {
  TypeParam message;
  Fill(message);
  const std::string bytes = EncodeBinary(message);
  bool refused = false;
  bool accepted = false;
  for (std::size_t n = 0; n < 200; ++n) {
    WireLimits nodes;
    nodes.maxNodes = n;
    WireLimits depth;
    depth.maxDepth = n % 12;
    ASSERT_TRUE(Agree<TypeParam>(bytes, nodes)) << "maxNodes " << n;
    ASSERT_TRUE(Agree<TypeParam>(bytes, depth)) << "maxDepth " << n % 12;
    (TwoRoads::ByTree<TypeParam>(bytes, nodes).accepted ? accepted : refused) = true;
  }
  EXPECT_TRUE(accepted && refused) << "the node limit was not crossed";
  for (std::size_t size : {bytes.size() - 1, bytes.size()}) {
    WireLimits limits;
    limits.maxBytes = size;
    EXPECT_TRUE(Agree<TypeParam>(bytes, limits)) << "maxBytes " << size;
  }
}

// A property value of every node kind, with the edges of each: encoded directly to the tree
// road's bytes, and read back alike.
std::unique_ptr<PortInfo> PortOfEveryKind() {
  auto port = std::make_unique<PortInfo>();
  auto& bag = port->m_PropertyBag;
  bag[L"unsigned"] = AnyType(new ScalarType<unsigned int>(kMax, L"named"));
  bag[L"int"] = AnyType(new ScalarType<int>(-2147483647 - 1, L""));
  bag[L"bool"] = AnyType(new ScalarType<bool>(true, L"value"));
  bag[L"text"] = AnyType(new ScalarType<std::wstring>(std::wstring(L"a\0b", 3) + kWideText, L""));
  bag[L"empty text"] = AnyType(new ScalarType<std::wstring>(L"", L""));
  bag[L"empty"] = AnyType();
  auto numbers = std::make_unique<SequenceType<unsigned int>>(L"numbers");
  *numbers->GetValuePtr() = {0, 127, 128, kMax};
  bag[L"numbers"] = AnyType(numbers.release());
  auto texts = std::make_unique<SequenceType<std::wstring>>(L"keys");
  *texts->GetValuePtr() = {L"", kWideText};
  bag[L"texts"] = AnyType(texts.release());
  bag[L"wrapper"] = AnyType(new AnyTypeServiceType(L"", new ScalarType<int>(1, L"")));
  bag[L"empty wrapper"] = AnyType(new AnyTypeServiceType(L"item", nullptr));
  auto wrappers = std::make_unique<AnyTypeSequenceType>(L"values");
  wrappers->Add(new AnyTypeServiceType(L"value", nullptr));
  wrappers->Add(new AnyTypeServiceType(L"x", new CompositeType(L"")));
  bag[L"wrappers"] = AnyType(wrappers.release());
  bag[L"no parts"] = AnyType(new DictionaryType(L"PropertyBag"));
  auto keysOnly = std::make_unique<DictionaryType>(L"d");
  keysOnly->SetKeys(new SequenceType<std::wstring>(L"keys"));
  bag[L"keys only"] = AnyType(keysOnly.release());
  auto records = std::make_unique<CompositeSequenceType>(
      L"r", new ServiceModel::StubProxy::NamedPrototype(L"Proto"));
  records->Add(new CompositeType(L"item"));
  bag[L"records"] = AnyType(records.release());
  bag[L"no prototype"] = AnyType(new CompositeSequenceType(L"", nullptr));
  // Deep: forty levels of composites below the property.
  auto top = std::make_unique<CompositeType>(L"deep");
  CompositeType* at = top.get();
  for (int level = 0; level < 40; ++level) {
    auto child = std::make_unique<CompositeType>(std::to_wstring(level));
    CompositeType* next = child.get();
    at->Add(child.release());
    at = next;
  }
  at->Add(new ScalarType<std::wstring>(L"bottom", L"\U0001F600"));
  bag[L"deep"] = AnyType(top.release());
  bag[std::wstring(1, L'\0') + L"key\U0001F600"] = AnyType(new ScalarType<unsigned int>(0, L""));
  return port;
}

TEST(DirectRoadTest, MessagesOfEveryShapeTravelAlike) {
  std::vector<std::unique_ptr<BrowseResponseOut>> cases;
  cases.push_back(std::make_unique<BrowseResponseOut>());  // no records
  auto response = std::make_unique<BrowseResponseOut>();
  response->m_ServiceId = kMax;
  AddPort(*response, std::make_unique<PortInfo>());  // an empty bag
  AddPort(*response, PortOfEveryKind());
  AddPort(*response, MakePort(1));
  cases.push_back(std::move(response));
  for (auto& message : cases) {
    const std::string bytes = TwoRoads::TreeBytes(*message);
    EXPECT_EQ(EncodeBinary(*message), bytes);
    EXPECT_TRUE(Agree<BrowseResponseOut>(bytes));
    EXPECT_TRUE(Agree<PortInfo>(bytes));
  }
  PortInfo port;
  port = *PortOfEveryKind();
  EXPECT_EQ(EncodeBinary(port), TwoRoads::TreeBytes(port));
  EXPECT_TRUE(Agree<PortInfo>(EncodeBinary(port)));
  // The type name travels as it stands when the message is written.
  const std::wstring name = CloseIn::m_TypeName;
  CloseIn::m_TypeName = L"Renamed \U0001F600";
  CloseIn close;
  EXPECT_EQ(EncodeBinary(close), TwoRoads::TreeBytes(close));
  CloseIn::m_TypeName = name;
}

// Trees of other shapes than a class's, encoded by the tree road and read as every class:
// missing and foreign children, other roots, broken dictionaries and records, extra children,
// other names, and a fault of the shape followed by one of the bytes.
std::vector<std::string> ShapeCases() {
  std::vector<std::string> cases;
  auto add = [&cases](ServiceType* tree) {
    std::unique_ptr<ServiceType> owned(tree);
    cases.push_back(EncodeBinary(*owned));
  };
  add(new ScalarType<unsigned int>(1, L"root"));
  add(new CompositeType(L""));
  MessageClasses::ForEach([&](auto c) {
    typename decltype(c)::Type message;
    Fill(message);
    std::unique_ptr<ServiceType> tree(message.StoreTo(L"other name"));
    auto& root = static_cast<CompositeType&>(*tree);
    root.Add(new ScalarType<bool>(false, L"extra"));
    root.Add(new SequenceType<std::wstring>(L"extra"));
    cases.push_back(EncodeBinary(root));
  });
  // Dictionaries: counts unequal, parts missing or of another kind, duplicate keys whose last
  // value is empty.
  auto portTree = [](DictionaryType* bag) {
    auto port = new CompositeType(L"item");
    port->Add(bag);
    return port;
  };
  auto keys = [](std::vector<std::wstring> k) {
    auto node = new SequenceType<std::wstring>(L"keys");
    *node->GetValuePtr() = std::move(k);
    return node;
  };
  auto values = [](std::size_t n, bool empty) {
    auto node = new AnyTypeSequenceType(L"values");
    for (std::size_t i = 0; i < n; ++i)
      node->Add(new AnyTypeServiceType(
          L"value", empty && i + 1 == n ? nullptr : new ScalarType<unsigned int>(7, L"")));
    return node;
  };
  std::vector<DictionaryType*> bags;
  for (int shape = 0; shape < 6; ++shape) {
    auto* bag = new DictionaryType(L"PropertyBag");
    if (shape == 0) bag->SetKeys(keys({L"a", L"b"})), bag->SetValues(values(1, false));
    if (shape == 1) bag->SetValues(values(1, false));
    if (shape == 2) bag->SetKeys(keys({L"a"}));
    if (shape == 3) bag->SetKeys(values(1, false)), bag->SetValues(values(1, false));
    if (shape == 4) bag->SetKeys(keys({L"a"})), bag->SetValues(keys({L"a"}));
    if (shape == 5) bag->SetKeys(keys({L"b", L"a", L"b"})), bag->SetValues(values(3, true));
    bags.push_back(bag);
  }
  for (DictionaryType* bag : bags) {
    std::unique_ptr<CompositeType> port(portTree(bag));
    cases.push_back(EncodeBinary(*port));
    // The same bag as the second record of a response, after a sound one.
    BrowseResponseOut response;
    AddPort(response, MakePort(3));
    std::unique_ptr<ServiceType> tree(response.StoreTo(nullptr));
    auto* records = static_cast<CompositeSequenceType*>(
        *(static_cast<CompositeType&>(*tree).BeginIterator() + 3));
    records->Add(static_cast<CompositeType*>(port->Copy()));
    records->Add(new CompositeType(L"item"));  // a record without its bag
    cases.push_back(EncodeBinary(*tree));
  }
  // A fault of the shape, then one of the bytes: the bytes' fault is the one told.
  const std::string first = cases[2];
  cases.push_back(cases.back() + '\x01');
  cases.push_back(cases.back().substr(0, cases.back().size() - 3));
  cases.push_back(first);
  return cases;
}

TYPED_TEST(DirectRoadTest, OtherShapesAreReadAlike) {
  const std::vector<std::string> cases = ShapeCases();
  for (std::size_t i = 0; i < cases.size(); ++i)
    EXPECT_TRUE(Agree<TypeParam>(cases[i])) << "case " << i;
}

// What the tree road refuses to write, the direct road refuses alike.
TEST(DirectRoadTest, UnwritableMessagesAreRefusedAlike) {
  auto refusal = [](auto& message, auto write) -> std::string {
    try {
      write(message);
    } catch (const ServiceException& e) {
      return std::to_string(e.GetCode()) + " " + e.what();
    } catch (const std::invalid_argument& e) {
      return std::string("invalid_argument ") + e.what();
    }
    return "written";
  };
  auto tree = [](auto& m) { TwoRoads::TreeBytes(m); };
  auto direct = [](auto& m) { EncodeBinary(m); };

  BrowseResponseOut response;
  AddPort(response, MakePort(1));
  response.m_PortCollection.push_back(nullptr);
  EXPECT_EQ(refusal(response, direct), refusal(response, tree));
  EXPECT_NE(refusal(response, direct), "written");

  // A lone surrogate, where wchar_t can hold one as a text's unit (both platforms).
  const std::wstring lone(1, static_cast<wchar_t>(0xD800));
  BrowseStatusOut status;
  status.m_BrowseStatus = L"ok" + lone;
  EXPECT_EQ(refusal(status, direct), refusal(status, tree));
  PortInfo port;
  port.m_PropertyBag[lone] = AnyType();
  EXPECT_EQ(refusal(port, direct), refusal(port, tree));
  PortInfo deep;
  deep.m_PropertyBag[L"x"] = AnyType(new ScalarType<std::wstring>(lone, L""));
  EXPECT_EQ(refusal(deep, direct), refusal(deep, tree));
  EXPECT_NE(refusal(deep, direct), "written");
}

TEST(PeekRootNameTest, ReadsTheRootsNameOnly) {
  CloseIn close;
  std::string bytes = EncodeBinary(close);
  EXPECT_EQ(PeekRootName(bytes), L"CloseIn");
  EXPECT_EQ(PeekRootName(bytes.substr(0, 6 + 1 + 7)), L"CloseIn");  // the rest is not read
  std::unique_ptr<ServiceType> scalar(new ScalarType<int>(1, L"\U0001F600"));
  EXPECT_EQ(PeekRootName(EncodeBinary(*scalar)), L"\U0001F600");
  for (const std::string& bad :
       {std::string(), bytes.substr(0, 5), bytes.substr(0, 6), bytes.substr(0, 10),
        std::string("VXTB\x01\x0C\x00", 7), std::string("VXTB\x02\x01\x00", 7),
        std::string("VXTB\x01\x01\x01\xFF", 8)}) {
    try {
      PeekRootName(bad);
      ADD_FAILURE() << "accepted " << bad.size() << " bytes";
    } catch (const ServiceException& e) {
      EXPECT_EQ(e.GetCode(), ServiceModel::kMalformedEncoding) << e.what();
    }
  }
}

}  // namespace
