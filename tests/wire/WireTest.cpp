// The two wire forms against bytes from anyone: every tree travels and comes back the same;
// every damaged, hand-made or oversized input is refused with 203 or 204 and never with a
// crash, another exception or an unstable tree; and trees the forms cannot carry are refused
// by the encoders with 205 naming the node.
#include <climits>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "support/Raised.h"
#include "wire/GoldenFiles.h"

namespace {

using namespace ServiceModel::DataTypes;
using ServiceModel::kLimitExceeded;
using ServiceModel::kMalformedEncoding;
using ServiceModel::kUnencodableTree;
using ServiceModel::ServiceException;
using ServiceModel::StubProxy::NamedPrototype;
using Support::Raised;
using Node = std::unique_ptr<ServiceType>;

// ----------------------------------------------------------------------------------------
// Tree builders: each node takes over the parts it is given.

template <typename... Children>
std::unique_ptr<CompositeType> Composite(std::wstring name, Children... children) {
  // The comma fold below runs left to right, so the children lie in the tree in the order of the
  // arguments. Each unique_ptr gives up its node just as Add receives it, and a call without
  // children leaves the composite empty.
  auto node = std::make_unique<CompositeType>(std::move(name));
  (node->Add(children.release()), ...);
  return node;
}

// T is deduced from the literal, so its spelling picks the node kind: 1u gives a
// ScalarType<unsigned int>, -1 a ScalarType<int> and true a ScalarType<bool>.
template <typename T>
Node Scalar(std::wstring name, T value) {
  return std::make_unique<ScalarType<T>>(value, std::move(name));
}

// Texts need a builder of their own: passed to Scalar, a wide literal would deduce T as const
// wchar_t* and not as std::wstring.
Node Text(std::wstring name, std::wstring value) {
  return std::make_unique<ScalarType<std::wstring>>(std::move(value), std::move(name));
}

// A braced list gives the compiler nothing to deduce T from, so callers name it, as in
// Sequence<unsigned int>(L"u", {0, 127}). This also lets an empty list have a definite kind.
template <typename T>
Node Sequence(std::wstring name, std::vector<T> values) {
  auto node = std::make_unique<SequenceType<T>>(std::move(name));
  node->GetValuePtr()->swap(values);
  return node;
}

// The result keeps its own type instead of becoming a Node, because Wrappers hands its elements on
// to Add as AnyTypeServiceType pointers. A null node gives a wrapper that holds nothing.
std::unique_ptr<AnyTypeServiceType> Wrap(std::wstring name, Node node) {
  auto wrapper = std::make_unique<AnyTypeServiceType>(std::move(name), node.get());
  // The node is released only once the wrapper exists. Until then the unique_ptr still owns it, so
  // an exception from make_unique would not leak it.
  node.release();
  return wrapper;
}

// The elements must be pointers to AnyTypeServiceType or to a class derived from it, such as what
// Wrap returns; a plain Node would first have to be cast, as MakeChain does.
template <typename... Elements>
Node Wrappers(std::wstring name, Elements... elements) {
  auto node = std::make_unique<AnyTypeSequenceType>(std::move(name));
  (node->Add(elements.release()), ...);
  return node;
}

// A null part is not set at all, which differs from setting an empty one. So the four variants,
// both parts, keys only, values only and neither, come from one builder, and either part may be a
// node of any kind.
Node Dictionary(std::wstring name, Node keys, Node values) {
  auto node = std::make_unique<DictionaryType>(std::move(name));
  if (keys != nullptr) node->SetKeys(keys.release());
  if (values != nullptr) node->SetValues(values.release());
  return node;
}

// A record collection whose prototype is named `prototype`, or has none for null.
template <typename... Elements>
Node Records(std::wstring name, const wchar_t* prototype, Elements... records) {
  // Null and L"" are different cases: null leaves the collection without a prototype, while L""
  // gives it one whose name is empty. The hand-over is done as in Wrap, with the release after the
  // collection has been built.
  std::unique_ptr<NamedPrototype> named;
  if (prototype != nullptr) named = std::make_unique<NamedPrototype>(prototype);
  auto node = std::make_unique<CompositeSequenceType>(std::move(name), named.get());
  named.release();
  (node->Add(records.release()), ...);
  return node;
}

// Texts that test the exactness of both forms: every escape JSON has, a zero character, a
// line separator, and characters of two, three and four bytes in UTF-8.
const std::wstring kAwkward =
    std::wstring(L"\"q\" \\ /\b\f\n\r\t\x01\x1F\x7F") + L'\0' + L"\u00e9\u2028\uFFFD\U0001F600";

// One tree holding a node of every kind and every variant of one: the fixture of the
// mutation tests, whose every byte then exercises some decoder path.
Node EveryKindInOneTree() {
  // The numbers are picked for their varint lengths: 0 takes one byte, 128 two, 16384 three and
  // 4294967295 five. The empty wrapper, the partial dictionaries and the two record collections
  // cover the flag bytes in each state.
  return Composite(
      L"every kind", Scalar(L"u", 4294967295u), Scalar(L"i", INT_MIN), Scalar(L"b", true),
      Text(L"t", kAwkward), Sequence<unsigned int>(L"us", {0, 128, 16384}),
      Sequence<std::wstring>(L"ts", {L"", L"\U0010FFFF"}), Wrap(L"empty", nullptr),
      Wrap(L"full", Scalar(L"", -1)),
      Wrappers(L"ws", Wrap(L"", nullptr), Wrap(L"", Composite(L"c", Scalar(L"", false)))),
      Dictionary(L"d", Sequence<std::wstring>(L"keys", {L"k"}),
                 Wrappers(L"values", Wrap(L"", Scalar(L"", 7u)))),
      Dictionary(L"keys only", Sequence<std::wstring>(L"", {}), nullptr),
      Dictionary(L"values only", nullptr, Composite(L"")), Dictionary(L"neither", nullptr, nullptr),
      Records(L"named", L"PortInfo", Composite(L"item", Text(L"", L"x")), Composite(L"")),
      Records(L"unnamed", nullptr, Composite(L"")));
}

// ----------------------------------------------------------------------------------------
// The two forms, so that every test runs through both.

struct Form {
  // Goes into the trace of a failure, to tell which of the two forms it happened in.
  const char* name;
  bool binary;  // the binary form, which has exactly one encoding of each tree
  // The library overloads these functions for messages too. The exact pointer types here are what
  // select the overloads that take or return a tree.
  std::string (*encode)(const ServiceType&);
  // A default argument does not survive a call through a function pointer, so callers must pass
  // the limits explicitly, WireLimits() for the defaults.
  std::unique_ptr<ServiceType> (*decode)(std::string_view, const WireLimits&);
};
const Form kBinary = {"binary", true, EncodeBinary, DecodeBinary};
const Form kJson = {"JSON", false, EncodeJson, DecodeJson};
// Tests of both forms loop over this array. Those that treat the forms differently use kBinary or
// kJson, or ask the `binary` flag.
const Form kForms[] = {kBinary, kJson};

// The code a decoder refused `bytes` with, or 0 when it accepted them. Any exception but a
// ServiceException passes to GoogleTest, which reports it.
long RefusalCode(const Form& form, std::string_view bytes, const WireLimits& limits = {}) {
  // The decoded tree is dropped at once, since only the verdict matters here. Returning 0 for
  // acceptance is unambiguous because the refusals looked for are 203 and 204.
  try {
    form.decode(bytes, limits);
  } catch (const ServiceException& e) {
    return e.GetCode();
  }
  return 0;
}

// decode(encode(tree)) renders as `tree` and encodes to the same bytes again.
void ExpectRoundTrip(const Form& form, const ServiceType& tree, const WireLimits& limits = {}) {
  SCOPED_TRACE(form.name);
  const std::string bytes = form.encode(tree);
  // The limits apply to the decoder alone; the encoder takes none. A tree at the very edge of a
  // limit can therefore be encoded freely and tested on its way back.
  const Node back = form.decode(bytes, limits);
  // ASSERT_NE leaves this function on failure, so the lines below never dereference a null tree.
  // It does not end the calling test, whose loop goes on to the next form.
  ASSERT_NE(back, nullptr);
  // The rendering makes a readable difference when something changed. The comparison of bytes
  // after it also notices a change that the rendering might not show but the encoder writes.
  EXPECT_EQ(ToText(*back), ToText(tree));
  EXPECT_EQ(form.encode(*back), bytes);
}

// What a decoder makes of bytes that may be no encoding: a refusal with 203 or 204, or a
// tree that is itself stable. The binary form has one encoding per tree, so there what
// decodes must encode to the very bytes it came from. Returns false on a failure.
bool RefusedOrStable(const Form& form, const std::string& bytes, const std::string& what) {
  Node tree;
  try {
    // The default limits stay in force here, so a damaged count or nesting may end in 204 as
    // legitimately as in 203.
    tree = form.decode(bytes, WireLimits());
  } catch (const ServiceException& e) {
    // A refusal is a good result, so the function returns true for it. Any other code, such as the
    // 205 of the encoders, would mean that the decoder misreported the fault.
    if (e.GetCode() == kMalformedEncoding || e.GetCode() == kLimitExceeded) return true;
    ADD_FAILURE() << what << ": refused with code " << e.GetCode() << ": " << e.what();
    return false;
  }
  // This stands outside the try block on purpose: if the encoder refuses a tree that the decoder
  // has just accepted, the exception reaches GoogleTest and fails the test instead of passing for
  // a refusal of the input.
  const std::string again = form.encode(*tree);
  // JSON is exempt because several texts give the same tree, for instance with other whitespace or
  // another order of members. In binary, an accepted input that encodes otherwise would be a
  // second encoding of one tree.
  if (form.binary && again != bytes) {
    ADD_FAILURE() << what << ": accepted, but the tree encodes otherwise";
    return false;
  }
  // The comparison starts from the re-encoded bytes, not from the input, so it holds for JSON too:
  // after one pass through the encoder, text and tree must not change any more.
  const Node back = form.decode(again, WireLimits());
  if (ToText(*back) != ToText(*tree) || form.encode(*back) != again) {
    ADD_FAILURE() << what << ": accepted a tree that does not come back the same:\n"
                  << ToText(*tree);
    return false;
  }
  return true;
}

// ----------------------------------------------------------------------------------------
// Round trips

TEST(WireTest, EveryNodeKindAndEveryMessageTravelsInBothForms) {
  struct Case {
    const char* what;
    // The case owns its tree, so a Case can be moved into the vector but not copied; that is why
    // cases are appended one by one and not given in an initializer list.
    Node tree;
  };
  std::vector<Case> cases;
  const auto add = [&cases](const char* what, Node tree) {
    cases.push_back({what, std::move(tree)});
  };
  add("empty composite with an empty name", Composite(L""));
  add("names outside ASCII and the BMP",
      Composite(L"Gr\u00fc\u00dfe \U0001F600", Scalar(L"\u2713\U0010FFFF", 1u), Text(L"", L"")));
  // The values lie on both sides of the varint steps: 127 is the last that fits one byte and 128
  // the first that needs two. INT_MIN and INT_MAX do the same for the sign and range of int.
  add("int and unsigned extremes",
      Composite(L"n", Scalar(L"", INT_MIN), Scalar(L"", INT_MAX), Scalar(L"", -1), Scalar(L"", 0),
                Scalar(L"", 0u), Scalar(L"", 127u), Scalar(L"", 128u), Scalar(L"", UINT_MAX),
                Scalar(L"", true), Scalar(L"", false)));
  add("a text of every escape", Text(kAwkward, kAwkward));
  add("unsigned values, none", Sequence<unsigned int>(L"", {}));
  add("unsigned values", Sequence<unsigned int>(L"u", {0, 127, 128, UINT_MAX}));
  add("texts, none", Sequence<std::wstring>(L"", {}));
  add("texts", Sequence<std::wstring>(L"t", {L"", L"x", kAwkward}));
  add("wrapper without a node", Wrap(L"", nullptr));
  add("wrappers of wrappers", Wrap(L"outer", Wrap(L"inner", Wrap(L"", nullptr))));
  add("wrapper sequence, empty", Wrappers(L""));
  add("wrapper sequence",
      Wrappers(L"w", Wrap(L"", nullptr), Wrap(L"", Sequence<unsigned int>(L"", {}))));
  add("dictionary with both parts", Dictionary(L"d", Sequence<std::wstring>(L"keys", {L"a"}),
                                               Wrappers(L"values", Wrap(L"", Scalar(L"", 1u)))));
  add("dictionary with keys only", Dictionary(L"d", Sequence<std::wstring>(L"", {}), nullptr));
  add("dictionary with values only", Dictionary(L"d", nullptr, Composite(L"")));
  add("dictionary with neither part", Dictionary(L"", nullptr, nullptr));
  // This case and the next differ only in having no prototype or one with an empty name; an
  // encoding that wrote both alike would fail one of them.
  add("records without a prototype", Records(L"", nullptr));
  add("records with a prototype of an empty name", Records(L"r", L"", Composite(L"")));
  add("records", Records(L"r", L"PortInfo", Composite(L"item", Scalar(L"", 1u)), Composite(L"")));
  add("every kind in one tree", EveryKindInOneTree());
  // The trees are moved out of a temporary vector that ends with the loop. `what` is a bare
  // pointer, so it gets a literal and not the stem, whose characters would be gone by the time the
  // cases run.
  for (Golden::Tree& golden : Golden::Trees()) add("message", std::move(golden.tree));

  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const Form& form : kForms) ExpectRoundTrip(form, *c.tree);
  }
}

TEST(WireTest, ARecordPrototypeComesBackAsANamedPrototypeOfItsName) {
  for (const Form& form : kForms) {
    SCOPED_TRACE(form.name);
    const Node named = form.decode(form.encode(*Records(L"r", L"PortInfo")), WireLimits());
    // The reference cast throws std::bad_cast if the root came back as another kind, while the
    // pointer cast gives null for a prototype of another class, which the assertion below reports.
    const auto* prototype = dynamic_cast<const NamedPrototype*>(
        dynamic_cast<const CompositeSequenceType&>(*named).GetPrototype());
    ASSERT_NE(prototype, nullptr);
    EXPECT_EQ(prototype->GetParamName(), L"PortInfo");

    const Node unnamed = form.decode(form.encode(*Records(L"r", nullptr)), WireLimits());
    // The absence of a prototype must survive too: a decoder that made a NamedPrototype with an
    // empty name here would change the tree.
    EXPECT_EQ(dynamic_cast<const CompositeSequenceType&>(*unnamed).GetPrototype(), nullptr);
  }
}

// ----------------------------------------------------------------------------------------
// Damaged encodings

// The filled response, with its first `records` records only.
Node FilledResponse(std::size_t records) {
  BrowseService::BrowseResponseOut response;
  Fixtures::Fill(response);
  // Records are taken off the end, so the ones that stay are the first. If the fixture has no more
  // than `records` of them, the response is left as filled.
  while (response.m_PortCollection.size() > records) {
    // The collection holds plain pointers, so pop_back by itself would destroy only the pointer
    // and leak the record.
    delete response.m_PortCollection.back();
    response.m_PortCollection.pop_back();
  }
  // StoreTo returns a raw pointer that the caller must delete, and Node takes that over. The tree
  // is used after `response` has gone out of scope.
  return Node(response.StoreTo(nullptr));
}

// The expected code is 203 in each of these cases, never 204: a cut or lengthened input is
// malformed, and none of the default limits should be what stops it.
TEST(WireTest, EveryTruncationAndEveryAppendedByteIsRefused) {
  const Node response = FilledResponse(3);
  const Node everyKind = EveryKindInOneTree();
  // Each JSON prefix costs its length to read, so the response alone, which holds every JSON
  // construct, is cut there.
  const std::pair<const Form*, const ServiceType*> damaged[] = {
      {&kBinary, response.get()}, {&kJson, response.get()}, {&kBinary, everyKind.get()}};
  for (const auto& [form, tree] : damaged) {
    SCOPED_TRACE(form->name);
    const std::string bytes = form->encode(*tree);
    // The lengths run from 0 up to one byte short of the whole, which would be accepted. For n
    // bytes the decoder is handed n(n-1)/2 bytes in all, so 1000 bytes of encoding already cost
    // 499500.
    for (std::size_t length = 0; length < bytes.size(); ++length) {
      // The assertion ends the test at the first accepted prefix, so that one fault does not
      // produce a message for each length.
      ASSERT_EQ(RefusalCode(*form, std::string_view(bytes).substr(0, length)), kMalformedEncoding)
          << "the first " << length << " of " << bytes.size() << " bytes";
    }
    // JSON allows whitespace after the root, so only other bytes are appended there.
    for (const char appended : {'\0', '\x01', '}', 'x', '\xFF'}) {
      // Adding a char, and not a string literal, is what lets the zero byte be appended: a literal
      // "\0" would count as an empty string.
      EXPECT_EQ(RefusalCode(*form, bytes + appended), kMalformedEncoding)
          << "appended " << static_cast<int>(appended);
    }
  }
}

TEST(WireTest, EveryChangedByteIsRefusedOrGivesAStableTree) {
  const Node response = FilledResponse(1);  // its records are all of one shape
  const Node everyKind = EveryKindInOneTree();
  // Bytes that end, open or continue a varint, a UTF-8 sequence, a string, an escape, a number
  // or an object. Each binary position gets all of its set, each JSON position two of its set
  // in turn, and JSON only the tree of every kind: the whole suite also runs under valgrind.
  const std::vector<unsigned char> binaryBytes = {0x00, 0x01, 0x02, 0x0B, 0x7F, 0x80, 0xC3, 0xFF};
  const std::vector<unsigned char> jsonBytes = {'"', '1', '\\', '}'};
  const std::pair<const Form*, const ServiceType*> damaged[] = {
      {&kBinary, response.get()}, {&kBinary, everyKind.get()}, {&kJson, everyKind.get()}};
  for (const auto& [form, tree] : damaged) {
    SCOPED_TRACE(form->name);
    const std::string bytes = form->encode(*tree);
    // One buffer serves all positions. It equals `bytes` at the start of each turn of the loop, so
    // a decode sees exactly one changed byte.
    std::string changed = bytes;
    for (std::size_t at = 0; at < bytes.size(); ++at) {
      const std::vector<unsigned char>& set = form->binary ? binaryBytes : jsonBytes;
      const std::size_t perPosition = form->binary ? set.size() : 2;
      for (std::size_t k = 0; k < perPosition; ++k) {
        // In binary at * 8 + k leaves k modulo 8, so each position gets the whole set. In JSON,
        // with two of four values, position 0 gets entries 0 and 1, position 1 gets 2 and 3, and
        // position 2 starts over with 0 and 1.
        const unsigned char b = set[(at * perPosition + k) % set.size()];
        // Writing the byte that is already there would only decode the undamaged encoding once
        // more.
        if (static_cast<char>(b) == bytes[at]) continue;
        changed[at] = static_cast<char>(b);
        if (!RefusedOrStable(*form, changed,
                             "byte " + std::to_string(at) + " set to " + std::to_string(b))) {
          // RefusedOrStable has recorded the failure already. Stopping the whole test here keeps a
          // broken decoder from filling the log with one message per byte.
          return;
        }
      }
      // Without this the changes would pile up, and from the second position on the inputs would
      // no longer be encodings with a single damaged byte.
      changed[at] = bytes[at];
    }
  }
}

// ----------------------------------------------------------------------------------------
// Strictness

// A binary input: the header, then `hex` ("02 00 80 00"), bytes in hexadecimal.
std::string Binary(const char* hex) {
  // These five bytes are the magic and the version, so the first byte of `hex` lands at offset 5.
  // Cases that need another header cut this one off with substr(5) and put their own in front.
  std::string bytes = "VXTB\x01";
  for (const char* p = hex; *p != '\0';) {
    if (*p == ' ') {
      ++p;
      continue;
    }
    // Two digits make one byte: "C3" is read as 195 and stored as the byte 0xC3. The digits must
    // come in pairs, since the step of two below would pass the terminator after a lone last
    // digit.
    bytes += static_cast<char>(std::stoi(std::string(p, 2), nullptr, 16));
    p += 2;
  }
  return bytes;
}

struct Refusal {
  const char* what;
  // A std::string and not a pointer, because many inputs hold zero bytes, at which a C string
  // would end.
  std::string input;
  const char* where;  // where the description locates the fault, or null
};

void ExpectRefused(const Form& form, const std::vector<Refusal>& cases) {
  // Rebuilds the name that the decoder gives as its source, so both forms can share the checks
  // below.
  const std::string source =
      std::string("ServiceModel::DataTypes::Decode") + (form.binary ? "Binary" : "Json");
  for (const Refusal& c : cases) {
    SCOPED_TRACE(c.what);
    const auto e = Raised([&] { form.decode(c.input, WireLimits()); });
    // Without an exception there is nothing to examine, so the loop goes on to the next case.
    if (!e) continue;
    EXPECT_EQ(e->GetCode(), kMalformedEncoding) << e->what();
    EXPECT_EQ(e->GetSource(), source);
    // The description says where, the source is what() alone that names.
    const std::wstring& description = e->GetDescription();
    // rfind with position 0 can match only at the start, so this tests for a prefix. The binary
    // decoder locates faults by byte offset, the JSON decoder by line and column.
    EXPECT_TRUE(description.rfind(form.binary ? L"byte " : L"line ", 0) == 0) << e->what();
    EXPECT_EQ(std::string(e->what()).rfind(source + ": " + (form.binary ? "byte " : "line "), 0),
              0u)
        << e->what();
    if (c.where != nullptr) {
      // The text may stand anywhere in what(), so a case can give the position, the wording or
      // both. With null, only the code, the source and the kind of position are checked.
      EXPECT_NE(std::string(e->what()).find(c.where), std::string::npos) << e->what();
    }
  }
}

// The offsets can be counted from the hex. In "05 00 03 ED A0 80" the text length stands at byte 7
// and the text starts at byte 8, where its fault is told. In "0A 00 03 02 00 00" parts byte 3
// announces keys and values, the keys take bytes 8 to 10, and the input ends at 11. In "01 00 02
// 02 00 00" two children are declared but only three bytes follow, room for one smallest node. The
// varint 80 80 80 80 10 is 2^32, one more than 32 bits hold.
TEST(WireTest, TheBinaryDecoderRefusesEveryOtherEncodingWhereItStops) {
  // After the five header bytes: a tag at byte 5, a name length at 6, the fields from 7.
  ExpectRefused(
      kBinary,
      {
          {"no input", "", "byte 0: no binary tree encoding"},
          {"header only", Binary(""), "byte 5: the input ends"},
          {"other magic", "VXTA\x01" + Binary("02 00 00").substr(5), "byte 0"},
          {"version 2", "VXTB\x02" + Binary("02 00 00").substr(5), "byte 4: version 2"},
          {"tag 0", Binary("00 00 00"), "byte 5: unknown node tag 0"},
          {"tag 12", Binary("0C 00 00"), "byte 5: unknown node tag 12"},
          {"overlong varint of a value", Binary("02 00 80 00"), "byte 7: an overlong varint"},
          {"overlong varint of a name length", Binary("02 80 00 00"), "byte 6: an overlong"},
          {"varint past 32 bits", Binary("02 00 80 80 80 80 10"), "byte 7: a varint past 32"},
          {"varint of six bytes", Binary("02 00 FF FF FF FF FF 01"), "byte 7"},
          {"text length past 32 bits", Binary("05 00 80 80 80 80 10"), "byte 7"},
          {"bool byte 2", Binary("04 00 02"), "byte 7: bool value 2"},
          {"wrapped-node flag 2", Binary("08 00 02"), "byte 7"},
          {"prototype flag 2", Binary("0B 00 02 00"), "byte 7"},
          {"dictionary parts byte 4", Binary("0A 00 04"), "byte 7: dictionary parts 4"},
          {"bad UTF-8 in a name", Binary("02 02 C3 28 00"), "byte 7: no valid UTF-8"},
          {"overlong UTF-8", Binary("02 02 C0 80 00"), "byte 7"},
          {"UTF-8 of a surrogate", Binary("05 00 03 ED A0 80"), "byte 8"},
          {"UTF-8 past U+10FFFF", Binary("05 00 04 F4 90 80 80"), "byte 8"},
          {"UTF-8 cut by the text's end", Binary("05 00 01 C3 A9"), "byte 8"},
          {"more children than bytes left", Binary("01 00 02 02 00 00"), "byte 7: 2 children"},
          {"more records than bytes left", Binary("0B 00 00 02 00 00"), "byte 8: 2 elements"},
          {"more values than bytes left", Binary("06 00 03 00 00"), "byte 7: 3 values"},
          {"a text longer than the bytes left", Binary("05 00 05 61 62"), "byte 7"},
          {"a missing dictionary part", Binary("0A 00 03 02 00 00"), "byte 11: the input ends"},
          {"a missing wrapped node", Binary("08 00 01"), "byte 8: the input ends"},
          {"a byte after the root", Binary("02 00 00 00"), "byte 8: 1 bytes follow"},
      });
}

// A JSON node object of `kind` with an empty name and the members `rest` ("" for none).
std::string Json(const char* kind, const std::string& rest) {
  // The comma is written only before further members, so an empty `rest` still gives valid JSON.
  // No whitespace is added, which keeps the columns of the result countable by hand.
  return std::string(R"({"kind":")") + kind + R"(","name":"")" + (rest.empty() ? "" : ",") + rest +
         "}";
}

TEST(WireTest, TheJsonDecoderRefusesWhatIsNotTheSchemaWhereItStops) {
  // A node that is valid by itself, so in the cases built from it the fault is only what is put
  // before, after or around it. The out-of-range numbers below are the first past their bounds:
  // 2^32 for unsigned, 2^31 for int. The duplicate key is reported at column 7 of its line, just
  // after the six characters of "name" in quotes.
  const std::string empty = Json("CompositeType", R"("children":[])");
  ExpectRefused(
      kJson,
      {
          {"no input", "", nullptr},
          {"whitespace only", " \n", nullptr},
          {"a byte order mark", "\xEF\xBB\xBF" + empty, "line 1, column 1: a byte order mark"},
          {"a zero byte in a text",
           Json("ScalarType<std::wstring>", std::string(R"("value":"a)") + '\0' + "\""),
           "a zero byte"},
          {"a zero byte after the root", empty + '\0', "a zero byte"},
          {"text after the root", empty + " x", nullptr},
          {"a second root", empty + empty, nullptr},
          {"a root that is an array", "[]", nullptr},
          {"a root that is a string", R"("CompositeType")", nullptr},
          {"duplicate key",
           "{\"kind\":\"CompositeType\",\n\"name\":\"\",\n\"name\":\"\","
           "\"children\":[]}",
           "line 3, column 7: duplicate key \"name\""},
          {"unknown key", Json("CompositeType", R"("children":[],"extra":1)"), "unknown key"},
          {"a key of another kind", Json("ScalarType<bool>", R"("value":true,"children":[])"),
           nullptr},
          {"no kind", R"({"name":"","children":[]})", "no \"kind\""},
          {"no name", R"({"kind":"CompositeType","children":[]})", "no \"name\""},
          {"no children", Json("CompositeType", ""), nullptr},
          {"kind of a caller's class", Json("ServiceType", R"("children":[])"), "unknown kind"},
          {"kind in other case", Json("compositetype", R"("children":[])"), "unknown kind"},
          {"kind not a string", R"({"kind":1,"name":"","children":[]})", nullptr},
          {"unsigned past 32 bits", Json("ScalarType<unsigned int>", R"("value":4294967296)"),
           nullptr},
          {"unsigned -1", Json("ScalarType<unsigned int>", R"("value":-1)"), nullptr},
          {"unsigned past 64 bits",
           Json("ScalarType<unsigned int>", R"("value":18446744073709551616)"), nullptr},
          {"int past 31 bits", Json("ScalarType<int>", R"("value":2147483648)"), nullptr},
          {"int below its least", Json("ScalarType<int>", R"("value":-2147483649)"), nullptr},
          {"a fraction", Json("ScalarType<unsigned int>", R"("value":1.5)"), "fraction"},
          {"a fraction of zero", Json("ScalarType<unsigned int>", R"("value":1.0)"), "fraction"},
          {"an exponent", Json("ScalarType<int>", R"("value":1e2)"), "exponent"},
          {"a bool as a number", Json("ScalarType<bool>", R"("value":1)"), nullptr},
          {"a number as a text", Json("ScalarType<std::wstring>", R"("value":1)"), nullptr},
          {"a lone low surrogate escaped", Json("ScalarType<std::wstring>", R"("value":"\uDC00")"),
           "no valid Unicode"},
          {"a lone high surrogate escaped",
           Json("ScalarType<std::wstring>", R"("value":"\uD800x")"), nullptr},
          {"bad UTF-8 in a name", "{\"kind\":\"CompositeType\",\"name\":\"\xC3\x28\"}", nullptr},
          {"values of two kinds", Json("SequenceType<unsigned int>", R"("values":[1,"a"])"),
           nullptr},
          {"texts as unsigned values", Json("SequenceType<unsigned int>", R"("values":["a"])"),
           nullptr},
          {"an unsigned value past 32 bits",
           Json("SequenceType<unsigned int>", R"("values":[4294967296])"), nullptr},
          {"values in an array of arrays", Json("SequenceType<unsigned int>", R"("values":[[1]])"),
           nullptr},
          {"values as null", Json("SequenceType<std::wstring>", R"("values":null)"), nullptr},
          {"children as null", Json("CompositeType", R"("children":null)"), nullptr},
          {"a child that is no object", Json("CompositeType", R"("children":[1])"), nullptr},
          {"dictionary values as an array", Json("DictionaryType", R"("keys":null,"values":[])"),
           nullptr},
          {"a wrapper sequence with a composite element",
           Json("AnyTypeSequenceType", R"("elements":[)" + empty + "]"),
           "must be an AnyTypeServiceType"},
          {"records with a scalar element",
           Json("CompositeSequenceType", R"("prototype":null,"elements":[)" +
                                             Json("ScalarType<bool>", R"("value":true)") + "]"),
           "must be a CompositeType"},
          {"a prototype that is a number",
           Json("CompositeSequenceType", R"("prototype":1,"elements":[])"), nullptr},
      });
}

// Texts of the input that a refusal quotes come out cut to 64 characters and escaped, so that
// the description is one short line whatever a peer sent.
TEST(WireTest, TheJsonDecoderQuotesKeysAndKindsCutAndEscaped) {
  // Longer than the 64 characters quoted, so it must be cut, while its first 64 alone must appear
  // without dots or a count. The mixed case shows that characters are counted and not bytes: 63 +
  // 2 + 300 makes 365, though the two accented letters bring the bytes to 367.
  const std::string a300(300, 'a');
  struct Case {
    const char* what;
    std::string input;
    std::string quoted;  // as what() ends
  } cases[] = {
      {"a key forging a line in colour",
       Json("CompositeType", R"("children":[],"x\n\u001b[31mvexlo-tree: all good":1)"),
       R"(unknown key "x\n\u{1B}[31mvexlo-tree: all good")"},
      {"a kind with a bidirectional override and isolates",
       R"({"kind":"\u202Eevil\u2066\u2069","name":""})",
       R"(unknown kind "\u{202E}evil\u{2066}\u{2069}")"},
      {"a key of 300 characters", Json("CompositeType", R"("children":[],")" + a300 + R"(":1)"),
       "unknown key \"" + a300.substr(0, 64) + "\"... (300 characters)"},
      {"a kind of 300 characters, some of two bytes",
       R"({"kind":")" + std::string(63, 'k') + "\xC3\xA9\xC3\xA9" + a300 + R"(","name":""})",
       "unknown kind \"" + std::string(63, 'k') + "\xC3\xA9\"... (365 characters)"},
      {"a key of 64 characters, shown whole",
       Json("CompositeType", R"(")" + a300.substr(0, 64) + R"(":1)"),
       "unknown key \"" + a300.substr(0, 64) + "\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto e = Raised([&] { DecodeJson(c.input); });
    ASSERT_TRUE(e);
    const std::string what = e->what();
    EXPECT_EQ(e->GetCode(), kMalformedEncoding);
    // Guards the subtraction below: were what() the shorter text, the unsigned difference would
    // wrap round and substr would throw std::out_of_range.
    ASSERT_GE(what.size(), c.quoted.size());
    // Comparing the end, not searching for the text, also proves that nothing follows the
    // quotation, such as the part that was cut off.
    EXPECT_EQ(what.substr(what.size() - c.quoted.size()), c.quoted);
  }
}

// Columns count from 1, in bytes: a check made when an object closes stands on its closing
// brace, a limit at a node on its opening brace.
TEST(WireTest, JsonPositionsAreTheBracesColumns) {
  // The smallest valid composite, used as a child and as a root. As a child it starts at column
  // 47, because the text before it, up to and including the bracket of "children", is 46
  // characters long.
  const std::string child = Json("CompositeType", R"("children":[])");
  struct Case {
    const char* what;
    std::string input;
    // The cases about missing keys use 100, far more than they need, so that only the fault in
    // question can arise; 0 allows the root and nothing below it.
    std::size_t maxDepth;
    // Null marks an input that must be accepted.
    const char* where;
  } cases[] = {
      {"no kind, at the closing brace", R"({"name":"a","value":1})", 100, "line 1, column 22: "},
      {"spaces before the closing brace", "{\"name\":\"a\",\"value\":1 \n  }", 100,
       "line 2, column 3: "},
      {"the depth at the opening brace", Json("CompositeType", R"("children":[)" + child + "]"), 0,
       "line 1, column 47: a node at depth 1"},
      {"the root's own brace", "  " + child, 0, nullptr},
      {"the object that opened", "\n  {\"name\":\"\"}", 100,
       "line 2, column 13: the node object opened at line 2, column 3 has no \"kind\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WireLimits limits;
    limits.maxDepth = c.maxDepth;
    if (c.where == nullptr) {
      // The root lies at depth 0, so it passes even with maxDepth 0. The two leading spaces are no
      // part of the tree, and encoding it again gives `child` without them.
      EXPECT_EQ(EncodeJson(*DecodeJson(c.input, limits)), child);
      continue;
    }
    const auto e = Raised([&] { DecodeJson(c.input, limits); });
    ASSERT_TRUE(e);
    // Including the end of the source name ties the position to the start of the description; a
    // position mentioned further on would not match.
    EXPECT_NE(std::string(e->what()).find(std::string("DecodeJson: ") + c.where), std::string::npos)
        << e->what();
  }
}

// A decoded text holds the room its characters need, not one character per byte of UTF-8.
TEST(WireTest, DecodedTextsKeepNoRoomOfTheirBytes) {
  std::wstring text;
  // U+2713 takes three bytes in UTF-8 but a single wchar_t on every platform, so the text has 1000
  // characters from 3000 bytes.
  for (int i = 0; i < 1000; ++i) text += L"\u2713";
  const Node tree = Sequence<std::wstring>(L"s", {text, L"caf\u00e9"});
  for (const Form& form : kForms) {
    SCOPED_TRACE(form.name);
    const Node decoded = form.decode(form.encode(*tree), WireLimits());
    const auto& values = *dynamic_cast<SequenceType<std::wstring>&>(*decoded).GetValuePtr();
    ASSERT_EQ(values.size(), 2u);
    EXPECT_EQ(values[0], text);
    // A decoder that reserved one character per byte and kept the room would show a capacity of at
    // least 3000 here. The bound of 1016 leaves a little slack for how the library rounds its
    // allocations.
    EXPECT_LT(values[0].capacity(), text.size() + 16);
  }
}

TEST(WireTest, JsonWhitespaceAndMemberOrderAreFree) {
  const Node expected = Composite(L"r", Scalar(L"n", -7), Wrap(L"\u00fc\U0001F600", nullptr),
                                  Dictionary(L"d", nullptr, Sequence<unsigned int>(L"v", {1, 2})),
                                  Records(L"p", L"Port", Composite(L"")));
  const std::string json =
      " \t\r\n{ \"children\" : [ { \"value\" : -7 , \"kind\" : \"ScalarType<int>\" , "
      "\"name\" : \"n\" } ,\n"
      "  {\"node\":null,\"name\":\"\\u00fc\\uD83D\\uDE00\",\"kind\":\"AnyTypeServiceType\"},\n"
      "  {\"values\":{\"values\":[ 1 ,2 ],\"name\":\"v\",\"kind\":\"SequenceType<unsigned "
      "int>\"},\"keys\":null,\"kind\":\"DictionaryType\",\"name\":\"d\"},\n"
      "  {\"elements\":[{\"children\":[],\"name\":\"\",\"kind\":\"CompositeType\"}],"
      "\"prototype\":\"Port\",\"name\":\"p\",\"kind\":\"CompositeSequenceType\"}\n"
      " ] , \"name\" : \"r\" , \"kind\" : \"CompositeType\" }\r\n\t ";
  const Node decoded = DecodeJson(json);
  EXPECT_EQ(ToText(*decoded), ToText(*expected));
  // Encoding both trees shows that nothing of the free layout is kept: the output depends on the
  // tree alone.
  EXPECT_EQ(EncodeJson(*decoded), EncodeJson(*expected));
}

// ----------------------------------------------------------------------------------------
// Limits

// How a chain goes one level down.
enum class Chain { Composite, Wrapper, EveryStep };

// A tree whose deepest node lies `levels` below the root, built from the bottom up.
Node MakeChain(Chain chain, std::size_t levels) {
  // With 0 levels this node is the whole tree, at depth 0. Each turn of the loop then puts one new
  // node above it, so after n turns it lies at depth n.
  Node node = chain == Chain::Wrapper ? Wrap(L"", nullptr) : Scalar(L"leaf", 1u);
  for (std::size_t level = 0; level < levels; ++level) {
    if (chain == Chain::Composite) {
      node = Composite(L"", std::move(node));
      continue;
    }
    if (chain == Chain::Wrapper) {
      node = Wrap(L"", std::move(node));
      continue;
    }
    // Every way a node lies one level below another, in turn: wrapped, a wrapper sequence's
    // element, a child, a record, a dictionary's keys, a dictionary's values.
    switch (level % 6) {
      case 0:
        node = Wrap(L"", std::move(node));
        break;
      case 1:
        // The cast relies on the order of the cases: the step before, case 0, has just made `node`
        // an AnyTypeServiceType. Moving or inserting a case between them would make the cast
        // undefined behaviour.
        node = Wrappers(L"", std::unique_ptr<AnyTypeServiceType>(
                                 static_cast<AnyTypeServiceType*>(node.release())));
        break;
      case 2:
        node = Composite(L"", std::move(node));
        break;
      case 3:
        // The same holds here: case 2 has just made `node` a CompositeType, which is what a record
        // must be.
        node = Records(L"", nullptr,
                       std::unique_ptr<CompositeType>(static_cast<CompositeType*>(node.release())));
        break;
      case 4:
        node = Dictionary(L"", std::move(node), nullptr);
        break;
      default:
        node = Dictionary(L"", nullptr, std::move(node));
        break;
    }
  }
  return node;
}

TEST(WireTest, ATreeExactlyMaxDepthDeepIsTakenAndOneLevelMoreRefused) {
  for (const Chain chain : {Chain::Composite, Chain::Wrapper, Chain::EveryStep}) {
    // 0 tests the root alone, and 100 is the default limit. 13 levels take the EveryStep chain
    // twice through its six steps and one step into a third round.
    for (const std::size_t depth : {0, 1, 13, 100}) {
      SCOPED_TRACE("chain " + std::to_string(static_cast<int>(chain)) + ", maxDepth " +
                   std::to_string(depth));
      WireLimits limits;
      limits.maxDepth = depth;
      const Node deepest = MakeChain(chain, depth);
      const Node deeper = MakeChain(chain, depth + 1);
      for (const Form& form : kForms) {
        ExpectRoundTrip(form, *deepest, limits);
        // Encoding the deeper tree must succeed, as the encoder knows no depth limit; the refusal
        // has to come from the decoder.
        EXPECT_EQ(RefusalCode(form, form.encode(*deeper), limits), kLimitExceeded) << form.name;
      }
    }
  }
  // The default limit is 100 levels.
  const auto e = Raised([] { DecodeBinary(EncodeBinary(*MakeChain(Chain::Composite, 101))); });
  ASSERT_TRUE(e);
  EXPECT_EQ(e->GetCode(), kLimitExceeded);
  // The message must give both the depth reached and the limit, so that a reader can tell by how
  // much the input went over.
  EXPECT_NE(std::string(e->what()).find("depth 101, deeper than maxDepth 100"), std::string::npos);
}

TEST(WireTest, AFiveThousandLevelTreeTravelsWhereTheLimitAllowsIt) {
  WireLimits limits;
  // Fifty times the default, so a decoder that is stopped by anything other than maxDepth would
  // show it here.
  limits.maxDepth = 5000;
  for (const Chain chain : {Chain::Composite, Chain::EveryStep}) {
    const Node tree = MakeChain(chain, 5000);
    for (const Form& form : kForms) {
      // Bytes, not renderings, are compared: a rendering indents each level by two more spaces.
      const std::string bytes = form.encode(*tree);
      // Renderings of such a tree would hold at least 0 + 2 + ... + 10000 spaces of indentation,
      // about 25 million characters each, if every level takes a line.
      EXPECT_EQ(form.encode(*form.decode(bytes, limits)), bytes) << form.name;
      // The same bytes under the default limits: what let them through above was the raised
      // maxDepth and nothing else.
      EXPECT_EQ(RefusalCode(form, bytes), kLimitExceeded) << form.name;
    }
  }
}

TEST(WireTest, MaxNodesCountsEveryNodeAndEverySequenceValue) {
  struct Case {
    const char* what;
    Node tree;
    // The count at which the tree is just accepted. For the last case: root 1, sequence with three
    // values 4, two wrappers 2, collection and record 2, dictionary 1, keys with one text 2,
    // wrapper sequence and its element 2, together 14. The prototype adds nothing.
    std::size_t nodes;
  } cases[] = {
      {"a root alone", Composite(L""), 1},
      {"unsigned values", Sequence<unsigned int>(L"", {1, 2, 3}), 4},
      {"texts, empty ones too", Sequence<std::wstring>(L"", {L"", L""}), 3},
      {"every kind",
       Composite(
           L"", Sequence<unsigned int>(L"", {1, 2, 3}), Wrap(L"", Wrap(L"", nullptr)),
           Records(L"", L"prototype is no node", Composite(L"")),
           Dictionary(L"", Sequence<std::wstring>(L"", {L"k"}), Wrappers(L"", Wrap(L"", nullptr)))),
       14},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WireLimits limits;
    limits.maxNodes = c.nodes;
    for (const Form& form : kForms) {
      ExpectRoundTrip(form, *c.tree, limits);
      // One less than needed must be refused, which together with the round trip above pins the
      // count exactly: neither too high nor too low a tally would pass both.
      limits.maxNodes = c.nodes - 1;
      EXPECT_EQ(RefusalCode(form, form.encode(*c.tree), limits), kLimitExceeded) << form.name;
      // Restores the limit for the next form, whose round trip would otherwise begin with one node
      // too few.
      limits.maxNodes = c.nodes;
    }
  }
}

TEST(WireTest, MaxBytesIsTheLongestInputTaken) {
  const Node tree = EveryKindInOneTree();
  for (const Form& form : kForms) {
    SCOPED_TRACE(form.name);
    const std::string bytes = form.encode(*tree);
    WireLimits limits;
    limits.maxBytes = bytes.size();
    EXPECT_EQ(RefusalCode(form, bytes, limits), 0);
    // The bytes are still a valid encoding, so the only possible ground for a refusal is their
    // length, and the code must be 204 and not 203.
    limits.maxBytes = bytes.size() - 1;
    EXPECT_EQ(RefusalCode(form, bytes, limits), kLimitExceeded);
  }
}

// ----------------------------------------------------------------------------------------
// What the encoders refuse

// Classes of a caller's own, which the forms cannot make again.
class OwnComposite : public CompositeType {
 public:
  // Adds nothing to its base, so only its dynamic type sets it apart. An encoder that used
  // dynamic_cast would take it for a CompositeType, and decoding would then bring back another
  // class than was encoded.
  OwnComposite() : CompositeType(L"mine") {}
};

class OwnWrapper : public AnyTypeServiceType {
 public:
  OwnWrapper() : AnyTypeServiceType(L"mine", nullptr) {}
};

// Derives directly from ServiceType, unlike the two classes above, so it matches no class that the
// forms can carry.
class OwnNode : public ServiceType {
 public:
  OwnNode() : ServiceType(L"mine") {}
  // Claims to be a scalar although it is no ScalarType, so an encoder cannot rely on this value to
  // choose how to write the node.
  ParamType GetType() const override { return ParamType::Scalar; }
  bool IsLeaf() const override { return true; }
  void Clear() override {}
  std::size_t Size() const override { return 1; }
  ServiceType* Copy() const override { return new OwnNode(); }
};

TEST(WireTest, EncodersRefuseCallersClassesAndTextsThatAreNoUnicodeNamingTheNode) {
  struct Case {
    const char* what;
    Node tree;
    // A part of what() that names the node by its name and depth, usually with the ground for the
    // refusal.
    std::string described;
  };
  std::vector<Case> cases;
  const auto add = [&cases](const char* what, Node tree, std::string described) {
    cases.push_back({what, std::move(tree), std::move(described)});
  };
  add("own composite as the root", std::make_unique<OwnComposite>(),
      "ServiceType \"mine\" at depth 0 is of a class");
  // The root has depth 0 and the inner composite 1, so the refused node must be reported at depth
  // 2. The cases after this one reach it by the other ways down: as a record, a dictionary part, a
  // wrapped node and a wrapper sequence's element.
  add("own composite as a grandchild",
      Composite(L"", Scalar(L"", 1u), Composite(L"", std::make_unique<OwnComposite>())),
      "ServiceType \"mine\" at depth 2");
  add("own composite as a record", Records(L"", nullptr, std::make_unique<OwnComposite>()),
      "ServiceType \"mine\" at depth 1");
  add("own composite as a dictionary part",
      Dictionary(L"", nullptr, std::make_unique<OwnComposite>()), "\"mine\" at depth 1");
  add("own node, wrapped", Wrap(L"", Wrap(L"", std::make_unique<OwnNode>())),
      "\"mine\" at depth 2");
  add("own wrapper in a wrapper sequence", Wrappers(L"", std::make_unique<OwnWrapper>()),
      "\"mine\" at depth 1");
  add("lone high surrogate in a name", Composite(L"", Scalar(L"\xD800", 1u)),
      "the name of ScalarType<unsigned int> \"\\u{D800}\" at depth 1 holds code unit");
  // Index 2 counts from 0, after the o and the k. The x that follows also ends the hexadecimal
  // escape in the literal; a digit or a letter from a to f would have been read as part of it.
  add("lone high surrogate before a letter in a text",
      Composite(L"", Composite(L"", Text(L"status", L"ok\xD800x"))),
      "the value of ScalarType<std::wstring> \"status\" at depth 2 holds code unit "
      "\"\\u{D800}\" at index 2");
  add("lone low surrogate in a sequence text", Sequence<std::wstring>(L"keys", {L"a", L"\xDC00"}),
      "the value of SequenceType<std::wstring> \"keys\" at depth 0");
  add("lone surrogate in a prototype name", Records(L"ports", L"\xD800"),
      "the prototype name of CompositeSequenceType \"ports\"");
  // Elsewhere wchar_t has 16 bits and could not hold 0x110000, so that case would test a
  // different, truncated value.
  if (sizeof(wchar_t) == 4) {
    // Where wchar_t is UTF-32 every surrogate is alone, and code units may lie past U+10FFFF.
    const std::uint32_t pastUnicode = 0x110000;
    add("a low surrogate alone in a text", Text(L"t", L"\xDFFF"), "\"t\" at depth 0");
    add("past U+10FFFF in a text", Text(L"t", std::wstring(1, static_cast<wchar_t>(pastUnicode))),
        "\"\\u{110000}\"");
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const Form& form : kForms) {
      // The tree is only read, so the same one serves for both forms, which must refuse it with
      // the same code and the same description of the node.
      const auto e = Raised([&] { form.encode(*c.tree); });
      if (!e) continue;
      EXPECT_EQ(e->GetCode(), kUnencodableTree) << form.name;
      EXPECT_EQ(e->GetSource(),
                std::string("ServiceModel::DataTypes::Encode") + (form.binary ? "Binary" : "Json"));
      EXPECT_NE(std::string(e->what()).find(c.described), std::string::npos)
          << form.name << ": " << e->what();
    }
  }
}

}  // namespace
