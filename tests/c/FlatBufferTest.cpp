// The flat buffer of the C interface (vexlo_decode_flat, vexlo_encode_flat) against the direct
// road behind vexlo_decode and vexlo_encode: the same messages and the same refusals over the
// golden files, damaged ones and random messages; the layout as vexlo_c.h documents it, read
// here by a reader of its own; and buffers that the library did not write, refused without a
// read past their end (each held in memory of exactly its size, for AddressSanitizer).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <VexloWire.h>
#include <gtest/gtest.h>

#include "service_model/AnyTypeServiceType.h"
#include "service_model/CompositeSequenceType.h"
#include "service_model/CompositeType.h"
#include "service_model/DictionaryType.h"
#include "service_model/ScalarType.h"
#include "service_model/SequenceType.h"
#include "support/FlatCalls.h"
#include "vexlo_c.h"

namespace {

using namespace BrowseService;
using namespace ServiceModel::DataTypes;

std::string ReadGolden(const std::string& file) {
  std::ifstream in(std::filesystem::path(VEXLO_GOLDEN_DIR) / file, std::ios::binary);
  EXPECT_TRUE(in) << "missing golden file " << file;
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

using FlatCalls::Data;
using FlatCalls::Handed;
using FlatCalls::Outcome;

Outcome Direct(const std::string& bytes, int form = VEXLO_BINARY, int message_class = -1,
               const vexlo_limits* limits = nullptr) {
  return FlatCalls::Direct(Data(bytes), bytes.size(), form, message_class, limits);
}

Outcome ToFlat(const std::string& bytes, int form = VEXLO_BINARY, int message_class = -1,
               const vexlo_limits* limits = nullptr) {
  return FlatCalls::ToFlat(Data(bytes), bytes.size(), form, message_class, limits);
}

// The flat buffer's message written, from memory of exactly the buffer's size.
Outcome FromFlat(const std::string& flat, int form = VEXLO_BINARY,
                 const vexlo_limits* limits = nullptr) {
  const std::unique_ptr<uint8_t[]> exact(new uint8_t[flat.size() + (flat.empty() ? 1 : 0)]);
  if (!flat.empty()) std::memcpy(exact.get(), flat.data(), flat.size());
  return FlatCalls::FromFlat(exact.get(), flat.size(), form, limits);
}

// What FromFlat must give in the binary form: the buffer by a message (FromFlatByMessage).
Outcome FromFlatByMessage(const std::string& flat, const vexlo_limits* limits = nullptr) {
  const std::unique_ptr<uint8_t[]> exact(new uint8_t[flat.size() + (flat.empty() ? 1 : 0)]);
  if (!flat.empty()) std::memcpy(exact.get(), flat.data(), flat.size());
  return FlatCalls::FromFlatByMessage(exact.get(), flat.size(), limits);
}

// The flat road: wire bytes to a flat buffer and back.
Outcome ByFlat(const std::string& bytes, int form = VEXLO_BINARY, int message_class = -1,
               const vexlo_limits* limits = nullptr) {
  Outcome flat = ToFlat(bytes, form, message_class, limits);
  return flat.code != VEXLO_OK ? flat : FromFlat(flat.bytes, form);
}

// Every golden file's stem ("PortInfo-filled"), each with its .bin and .json.
std::vector<std::string> GoldenStems() {
  std::vector<std::string> stems;
  for (const auto& entry : std::filesystem::directory_iterator(VEXLO_GOLDEN_DIR)) {
    if (entry.path().extension() == ".bin") stems.push_back(entry.path().stem().string());
  }
  std::sort(stems.begin(), stems.end());
  EXPECT_GE(stems.size(), 20u);
  return stems;
}

TEST(FlatBufferTest, GoldenFilesTravelAsByTheDirectRoad) {
  for (const std::string& stem : GoldenStems()) {
    const std::string binary = ReadGolden(stem + ".bin");
    const std::string json = ReadGolden(stem + ".json");
    EXPECT_EQ(ByFlat(binary), (Outcome{VEXLO_OK, binary, ""})) << stem;
    EXPECT_EQ(ByFlat(json, VEXLO_JSON), Direct(json, VEXLO_JSON)) << stem;
    // One message, one flat buffer, whichever form it came in.
    EXPECT_EQ(ToFlat(binary), ToFlat(json, VEXLO_JSON)) << stem;
  }
}

// Every cut and many changed bytes of the golden files, read as their own class and as any:
// the same message or the same refusal, message and all. The classes with ports are also read
// as each other (a response's bytes as a port and back).
TEST(FlatBufferTest, DamagedGoldenFilesAreRefusedAlike) {
  for (const std::string& stem : GoldenStems()) {
    const std::string golden = ReadGolden(stem + ".bin");
    std::vector<int> classes = {-1};
    if (stem.rfind("PortInfo", 0) == 0 || stem.rfind("BrowseResponseOut", 0) == 0) {
      classes = {-1, VEXLO_PORT_INFO, VEXLO_BROWSE_RESPONSE_OUT};
    }
    for (std::size_t size = 0; size <= golden.size(); ++size) {
      const std::string cut = golden.substr(0, size);
      ASSERT_EQ(ByFlat(cut), Direct(cut)) << stem << " cut to " << size;
    }
    for (std::size_t at = 0; at < golden.size(); ++at) {
      for (int value : {0x00, 0x01, 0x0B, 0x80, 0xFF}) {
        std::string bytes = golden;
        bytes[at] = static_cast<char>(value);
        for (int message_class : classes) {
          ASSERT_EQ(ByFlat(bytes, VEXLO_BINARY, message_class),
                    Direct(bytes, VEXLO_BINARY, message_class))
              << stem << " byte " << at << " = " << value << " as class " << message_class;
        }
      }
    }
  }
}

TEST(FlatBufferTest, LimitsAreHeldAlike) {
  const std::string golden = ReadGolden("BrowseResponseOut-filled.bin");
  for (uint32_t n = 0; n < 40; ++n) {
    const vexlo_limits nodes = {VEXLO_LIMITS_VERSION, 100, n * 4, 67108864};
    const vexlo_limits depth = {VEXLO_LIMITS_VERSION, n % 10, 1000000, 67108864};
    const vexlo_limits size = {VEXLO_LIMITS_VERSION, 100, 1000000,
                               static_cast<uint32_t>(golden.size()) - 20 + n};
    for (const vexlo_limits* limits : {&nodes, &depth, &size}) {
      ASSERT_EQ(ByFlat(golden, VEXLO_BINARY, -1, limits), Direct(golden, VEXLO_BINARY, -1, limits))
          << n;
    }
  }
}

// ---- Random messages ---------------------------------------------------------------------

class RandomPorts {
 public:
  explicit RandomPorts(unsigned int seed) : m_Random(seed) {}

  std::unique_ptr<PortInfo> Port() {
    auto port = std::make_unique<PortInfo>();
    const int count = Below(8);
    for (int i = 0; i < count; ++i) {
      // Keys from a small set, so that they repeat across ports.
      port->m_PropertyBag[Keys()[Below(Keys().size())]] = Value();
    }
    return port;
  }

 private:
  static const std::vector<std::wstring>& Keys() {
    static const std::vector<std::wstring> keys = {L"PortName",
                                                   L"BaudRate",
                                                   L"a",
                                                   L"",
                                                   L"\u00e9t\u00e9",
                                                   L"\uE000 private",
                                                   L"\U0001F600 astral",
                                                   std::wstring(L"nul\0in", 6)};
    return keys;
  }

  int Below(std::size_t n) {
    return static_cast<int>(std::uniform_int_distribution<std::size_t>(0, n - 1)(m_Random));
  }

  std::wstring Text() {
    static const std::wstring pieces[] = {L"",
                                          L"COM3",
                                          L"\u00fc",
                                          L"\u2713",
                                          L"\U0001F600",
                                          L"<&>\"",
                                          L"\uFFFD",
                                          L"\uE000",
                                          std::wstring(1, L'\0'),
                                          L"a longer text with room"};
    std::wstring text;
    for (int i = Below(4); i > 0; --i) text += pieces[Below(std::size(pieces))];
    return text;
  }

  std::wstring Name() { return Below(3) == 0 ? Text() : std::wstring(); }

  ServiceType* Node(int depth) {
    const int kind = Below(depth > 3 ? 6 : 11);
    switch (kind) {
      case 0:
        return new ScalarType<unsigned int>(static_cast<unsigned int>(m_Random()), Name());
      case 1:
        return new ScalarType<int>(static_cast<int>(m_Random()), Name());
      case 2:
        return new ScalarType<bool>(Below(2) == 1, Name());
      case 3:
        return new ScalarType<std::wstring>(Text(), Name());
      case 4: {
        auto node = new SequenceType<unsigned int>(Name());
        for (int i = Below(4); i > 0; --i) node->GetValuePtr()->push_back(m_Random());
        return node;
      }
      case 5: {
        auto node = new SequenceType<std::wstring>(Name());
        for (int i = Below(4); i > 0; --i) node->GetValuePtr()->push_back(Text());
        return node;
      }
      case 6: {
        auto node = new CompositeType(Name());
        for (int i = Below(3); i > 0; --i) node->Add(Node(depth + 1));
        return node;
      }
      case 7:
        return new AnyTypeServiceType(Name(), Below(2) == 0 ? nullptr : Node(depth + 1));
      case 8: {
        auto node = new AnyTypeSequenceType(Name());
        for (int i = Below(3); i > 0; --i)
          node->Add(new AnyTypeServiceType(Name(), Below(2) == 0 ? nullptr : Node(depth + 1)));
        return node;
      }
      case 9: {
        auto node = new DictionaryType(Name());
        if (Below(2) == 0) node->SetKeys(Node(depth + 1));
        if (Below(2) == 0) node->SetValues(Node(depth + 1));
        return node;
      }
      default: {
        auto node = new CompositeSequenceType(Name(), nullptr);
        for (int i = Below(3); i > 0; --i) node->Add(new CompositeType(Name()));
        return node;
      }
    }
  }

  AnyType Value() {
    if (Below(8) == 0) return AnyType();
    return AnyType(Node(0));
  }

  std::mt19937 m_Random;
};

TEST(FlatBufferTest, RandomMessagesTravelAsByTheDirectRoad) {
  RandomPorts random(38);
  for (int round = 0; round < 200; ++round) {
    BrowseResponseOut response;
    response.m_ServiceId = static_cast<unsigned int>(round) * 2654435761u;
    response.m_BrowseId = 4294967295u;
    for (int i = round % 7; i > 0; --i)
      response.m_PortCollection.push_back(random.Port().release());
    const std::string bytes = EncodeBinary(response);
    ASSERT_EQ(ByFlat(bytes), (Outcome{VEXLO_OK, bytes, ""})) << "round " << round;
    const std::unique_ptr<PortInfo> port = random.Port();
    const std::string portBytes = EncodeBinary(*port);
    ASSERT_EQ(ByFlat(portBytes), (Outcome{VEXLO_OK, portBytes, ""})) << "round " << round;
  }
}

// ---- The layout as documented ------------------------------------------------------------

// The flat buffer taken apart as another language would from vexlo_c.h alone.
struct Layout {
  uint32_t header[11] = {};
  std::vector<uint32_t> members, portSizes, keys, values, nodeSizes;
  std::vector<unsigned char> kinds;
  std::vector<std::string> texts;
  std::vector<std::string> nodes;
};

uint32_t Word(const std::string& flat, std::size_t at) {
  uint32_t word = 0;
  for (int i = 3; i >= 0; --i) word = word << 8 | static_cast<unsigned char>(flat.at(at + i));
  return word;
}

Layout Parse(const std::string& flat) {
  Layout layout;
  for (std::size_t i = 0; i < 11; ++i) layout.header[i] = Word(flat, 4 * i);
  std::size_t at = VEXLO_FLAT_HEADER_SIZE;
  auto words = [&](std::vector<uint32_t>& column, uint32_t count) {
    for (uint32_t i = 0; i < count; ++i, at += 4) column.push_back(Word(flat, at));
  };
  words(layout.members, layout.header[4]);
  words(layout.portSizes, layout.header[5]);
  words(layout.keys, layout.header[6]);
  words(layout.values, layout.header[6]);
  words(layout.nodeSizes, layout.header[9]);
  for (uint32_t i = 0; i < layout.header[6]; ++i) layout.kinds.push_back(flat.at(at++));
  const std::string pool = flat.substr(at, layout.header[8]);
  at += pool.size();
  for (std::size_t start = 0, end; (end = pool.find('\xFF', start)) != std::string::npos;
       start = end + 1) {
    layout.texts.push_back(pool.substr(start, end - start));
  }
  for (uint32_t size : layout.nodeSizes) {
    layout.nodes.push_back(flat.substr(at, size));
    at += size;
  }
  EXPECT_EQ(at, flat.size());
  return layout;
}

TEST(FlatBufferTest, LayoutReadsAsDocumented) {
  BrowseResponseOut response;
  response.m_ServiceId = 7;
  response.m_SessionId = 4294967295u;
  response.m_BrowseId = 9;
  for (unsigned int p = 0; p < 3; ++p) {
    auto port = std::make_unique<PortInfo>();
    auto& bag = port->m_PropertyBag;
    bag[L"PortName"] =
        AnyType(new ScalarType<std::wstring>(L"COM\u00e9" + std::to_wstring(p), L""));
    bag[L"BaudRate"] = AnyType(new ScalarType<unsigned int>(9600 + p, L""));
    bag[L"Offset"] = AnyType(new ScalarType<int>(-2147483647 - 1, L""));
    bag[L"Open"] = AnyType(new ScalarType<bool>(p == 1, L""));
    bag[L"Empty"] = AnyType();
    bag[L"Named"] = AnyType(new ScalarType<unsigned int>(p, L"name"));
    bag[L"\U0001F600"] = AnyType(new SequenceType<unsigned int>(L""));
    response.m_PortCollection.push_back(port.release());
  }
  const Outcome flat = ToFlat(EncodeBinary(response));
  ASSERT_EQ(flat.code, VEXLO_OK) << flat;
  const Layout layout = Parse(flat.bytes);
  EXPECT_EQ(flat.bytes.substr(0, 4), "VXFL");
  EXPECT_EQ(layout.header[1], static_cast<uint32_t>(VEXLO_FLAT_VERSION));
  EXPECT_EQ(layout.header[2], flat.bytes.size());
  EXPECT_EQ(layout.header[3], static_cast<uint32_t>(VEXLO_BROWSE_RESPONSE_OUT));
  EXPECT_EQ(layout.members, (std::vector<uint32_t>{7, 4294967295u, 9}));
  EXPECT_EQ(layout.portSizes, (std::vector<uint32_t>{7, 7, 7}));
  ASSERT_EQ(layout.texts.size(), layout.header[7]);
  // The keys once, in code point order in each port.
  const std::vector<std::string> order = {"BaudRate", "Empty",    "Named",           "Offset",
                                          "Open",     "PortName", "\xF0\x9F\x98\x80"};
  std::vector<std::string> keys;
  for (uint32_t key : layout.keys) keys.push_back(layout.texts.at(key));
  for (std::size_t p = 0; p < 3; ++p) {
    EXPECT_EQ(std::vector<std::string>(keys.begin() + 7 * p, keys.begin() + 7 * p + 7), order);
    EXPECT_EQ(std::vector<uint32_t>(layout.keys.begin() + 7 * p, layout.keys.begin() + 7 * p + 7),
              std::vector<uint32_t>(layout.keys.begin(), layout.keys.begin() + 7));
  }
  EXPECT_EQ(layout.texts.size(), 7u + 3u);  // the keys, then a port name for each port
  // Port 1, by kind: unsigned, empty, a named scalar carried, int, bool, text, a sequence.
  const std::size_t first = 7;
  const std::vector<unsigned char> kinds = {
      VEXLO_FLAT_UNSIGNED,
      VEXLO_FLAT_EMPTY,
      VEXLO_FLAT_CARRIED | (VEXLO_KIND_UNSIGNED + 1),
      VEXLO_FLAT_INT,
      VEXLO_FLAT_BOOL,
      VEXLO_FLAT_TEXT,
      VEXLO_FLAT_CARRIED | (VEXLO_KIND_SEQUENCE_UNSIGNED + 1)};
  EXPECT_EQ(
      std::vector<unsigned char>(layout.kinds.begin() + first, layout.kinds.begin() + first + 7),
      kinds);
  EXPECT_EQ(layout.values[first + 0], 9601u);
  EXPECT_EQ(layout.values[first + 1], 0u);
  EXPECT_EQ(layout.values[first + 2], 2u);  // the third node: two for port 0 came before
  EXPECT_EQ(layout.values[first + 3], 0x80000000u);
  EXPECT_EQ(layout.values[first + 4], 1u);
  EXPECT_EQ(layout.texts.at(layout.values[first + 5]),
            "COM\xC3\xA9"
            "1");
  ASSERT_EQ(layout.nodes.size(), 6u);
  // A carried node is what vexlo_property_get_node gives for the property.
  vexlo_message* message = nullptr;
  ASSERT_EQ(vexlo_decode(Data(EncodeBinary(response)), EncodeBinary(response).size(), VEXLO_BINARY,
                         -1, nullptr, &message),
            VEXLO_OK);
  vexlo_message* port = nullptr;
  ASSERT_EQ(vexlo_port_at(message, 1, &port), VEXLO_OK);
  uint8_t* node = nullptr;
  std::size_t size = 0;
  ASSERT_EQ(vexlo_property_get_node(port, "Named", 5, VEXLO_BINARY, &node, &size), VEXLO_OK);
  EXPECT_EQ(Handed(VEXLO_OK, node, size).bytes, layout.nodes[2]);
  vexlo_message_free(message);
}

// ---- Buffers the library did not write ---------------------------------------------------

// A flat buffer of a response with values of every sort: texts, a carried node, an empty one.
std::string ValidFlat() {
  BrowseResponseOut response;
  response.m_ServiceId = 1;
  for (unsigned int p = 0; p < 2; ++p) {
    auto port = std::make_unique<PortInfo>();
    port->m_PropertyBag[L"a"] = AnyType(new ScalarType<std::wstring>(L"\u00e9t\u00e9", L""));
    port->m_PropertyBag[L"b"] = AnyType(new ScalarType<bool>(true, L""));
    port->m_PropertyBag[L"c"] = AnyType(new SequenceType<std::wstring>(L"s"));
    port->m_PropertyBag[L"d"] = AnyType();
    response.m_PortCollection.push_back(port.release());
  }
  return ToFlat(EncodeBinary(response)).bytes;
}

void PutWord(std::string& flat, std::size_t at, uint32_t word) {
  for (int i = 0; i < 4; ++i) flat.at(at + i) = static_cast<char>(word >> (8 * i));
}

// Refused as malformed, with the refusal of the road by a message.
::testing::AssertionResult Malformed(const std::string& flat) {
  const Outcome outcome = FromFlat(flat);
  const Outcome byMessage = FromFlatByMessage(flat);
  if (!(outcome == byMessage))
    return ::testing::AssertionFailure() << outcome << ", by a message " << byMessage;
  if (outcome.code == VEXLO_E_MALFORMED_ENCODING) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << outcome;
}

TEST(FlatBufferTest, EveryTruncationIsRefused) {
  const std::string flat = ValidFlat();
  ASSERT_EQ(FromFlat(flat).code, VEXLO_OK);
  for (std::size_t size = 0; size < flat.size(); ++size) {
    ASSERT_TRUE(Malformed(flat.substr(0, size))) << "cut to " << size;
  }
  EXPECT_TRUE(Malformed(flat + '\0'));
}

TEST(FlatBufferTest, CountsIndicesAndTextsThatDoNotFitAreRefused) {
  const std::string flat = ValidFlat();
  const Layout layout = Parse(flat);
  // Each header word past what the buffer holds, or at the largest value, with and without
  // the size grown to match.
  for (std::size_t word = 1; word < 11; ++word) {
    for (uint32_t value : {layout.header[word] + 1, layout.header[word] - 1, 0xFFFFFFFFu}) {
      std::string bad = flat;
      PutWord(bad, 4 * word, value);
      EXPECT_TRUE(Malformed(bad)) << "header word " << word << " = " << value;
      if (word != 2) {
        bad.resize(flat.size() + 4 * (value - layout.header[word]) % 64);
        PutWord(bad, 8, static_cast<uint32_t>(bad.size()));
        EXPECT_TRUE(Malformed(bad)) << "header word " << word << " = " << value << ", sized";
      }
    }
  }
  const std::size_t members = VEXLO_FLAT_HEADER_SIZE;
  const std::size_t keys = members + 4 * (layout.members.size() + layout.portSizes.size());
  const std::size_t values = keys + 4 * layout.keys.size();
  const std::size_t kinds = values + 4 * layout.values.size() + 4 * layout.nodeSizes.size();
  const std::size_t pool = kinds + layout.kinds.size();
  struct Case {
    const char* what;
    std::size_t at;
    uint32_t word;
  };
  const uint32_t texts = layout.header[7];
  const Case words[] = {
      {"a key past the texts", keys, texts},
      {"a key repeated in a port", keys + 4, layout.keys[0]},
      {"keys out of order", keys, layout.keys[1]},
      {"a text value past the texts", values, texts},
      {"a bool of 2", values + 4, 2},
      {"a carried node out of turn", values + 8, 1},
      {"an empty value that is not 0", values + 12, 1},
      {"ports that sum to another count", keys - 8, 5},
      {"nodes that sum to another size", kinds - 4, layout.nodeSizes[1] + 1},
  };
  for (const Case& c : words) {
    std::string bad = flat;
    PutWord(bad, c.at, c.word);
    EXPECT_TRUE(Malformed(bad)) << c.what;
  }
  // Two faults in one property, a repeated key and a bool of 2: refused for the one that the
  // road by a message meets first (Malformed compares).
  std::string twice = flat;
  PutWord(twice, keys + 4, layout.keys[0]);
  PutWord(twice, values + 4, 2);
  EXPECT_TRUE(Malformed(twice));
  // Kind bytes: unknown, a flat kind without its flag, a carried kind the node is not of.
  for (int kind : {1, 6, 0x7F, 0x80, 0x80 | 12, 0xFF, 0x80 | (VEXLO_KIND_SEQUENCE_UNSIGNED + 1)}) {
    std::string bad = flat;
    bad[kinds + 2] = static_cast<char>(kind);
    EXPECT_TRUE(Malformed(bad)) << "kind byte " << kind;
  }
  // Texts: a separator inside one (one text more than the header says), a byte that is no
  // UTF-8, an overlong form, a surrogate, and the pool's last separator gone.
  ASSERT_EQ(layout.texts[0], "a");
  for (const std::string& text :
       {std::string("\xFF"), std::string("\x80"), std::string("\xC0"), std::string("\xED")}) {
    std::string bad = flat;
    bad[pool] = text[0];
    EXPECT_TRUE(Malformed(bad)) << "text byte " << static_cast<int>(text[0] & 0xFF);
  }
  std::string unended = flat;
  unended[unended.size() - 1 - layout.nodes.back().size() - layout.nodes.front().size()] = 'x';
  EXPECT_TRUE(Malformed(unended));
  // Another version, another magic, a class that is none or of other members or ports.
  for (std::size_t at : {std::size_t{0}, std::size_t{4}, std::size_t{12}}) {
    std::string bad = flat;
    bad[at] = static_cast<char>(bad[at] + 1);
    EXPECT_TRUE(Malformed(bad)) << "byte " << at;
  }
}

TEST(FlatBufferTest, EveryChangedByteIsReadOrRefusedCleanly) {
  const std::string flat = ValidFlat();
  for (std::size_t at = 0; at < flat.size(); ++at) {
    for (int value : {0x00, 0x01, 0x7F, 0x80, 0xFF}) {
      std::string bad = flat;
      bad[at] = static_cast<char>(value);
      const Outcome outcome = FromFlat(bad);
      ASSERT_EQ(outcome, FromFlatByMessage(bad)) << "byte " << at << " = " << value;
      if (outcome.code == VEXLO_OK) {
        // Whatever it read travels the flat road again unchanged.
        ASSERT_EQ(ByFlat(outcome.bytes), outcome) << "byte " << at << " = " << value;
      } else {
        ASSERT_TRUE(outcome.code == VEXLO_E_MALFORMED_ENCODING ||
                    outcome.code == VEXLO_E_LIMIT_EXCEEDED)
            << "byte " << at << " = " << value << ": " << outcome;
      }
    }
  }
}

TEST(FlatBufferTest, ArgumentsAndLimits) {
  const std::string flat = ValidFlat();
  uint8_t* out = nullptr;
  std::size_t size = 0;
  EXPECT_EQ(vexlo_encode_flat(nullptr, 1, VEXLO_BINARY, nullptr, &out, &size), VEXLO_E_ARGUMENT);
  EXPECT_EQ(vexlo_encode_flat(Data(flat), flat.size(), 7, nullptr, &out, &size), VEXLO_E_ARGUMENT);
  EXPECT_EQ(vexlo_encode_flat(Data(flat), flat.size(), VEXLO_BINARY, nullptr, nullptr, &size),
            VEXLO_E_ARGUMENT);
  EXPECT_EQ(vexlo_decode_flat(Data(flat), flat.size(), VEXLO_BINARY, -1, nullptr, nullptr, &size),
            VEXLO_E_ARGUMENT);
  EXPECT_EQ(FromFlat("").code, VEXLO_E_MALFORMED_ENCODING);
  const vexlo_limits small = {VEXLO_LIMITS_VERSION, 100, 1000000,
                              static_cast<uint32_t>(flat.size()) - 1};
  EXPECT_EQ(FromFlat(flat, VEXLO_BINARY, &small).code, VEXLO_E_LIMIT_EXCEEDED);
  // A carried node is read within the limits.
  const vexlo_limits shallow = {VEXLO_LIMITS_VERSION, 100, 0, 67108864};
  EXPECT_EQ(FromFlat(flat, VEXLO_BINARY, &shallow).code, VEXLO_E_LIMIT_EXCEEDED);
  const Outcome json = FromFlat(flat, VEXLO_JSON);
  ASSERT_EQ(json.code, VEXLO_OK);
  EXPECT_EQ(ToFlat(json.bytes, VEXLO_JSON), (Outcome{VEXLO_OK, flat, ""}));
}

}  // namespace
