// The C interface with each allocation of a call refused in turn: the call returns
// VEXLO_E_NO_MEMORY (never an exception, never success), leaves its outputs and the message
// as they were, and nothing stays allocated once the messages are freed.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <VexloWire.h>

#include "alloc/FailingAllocator.h"
#include "messages/MessageFixtures.h"
#include "vexlo_c.h"

namespace {

using namespace Fixtures;
using FailingAllocator::Mode;
using namespace ServiceModel::DataTypes;

// The wire form of a filled message of the C++ library.
template <typename Message>
std::string Filled() {
  Message message;
  Fill(message);
  std::unique_ptr<ServiceType> tree(message.StoreTo(nullptr));
  return EncodeBinary(*tree);
}

std::string Encoded(const vexlo_message* message) {
  uint8_t* bytes = nullptr;
  std::size_t size = 0;
  if (vexlo_encode(message, VEXLO_BINARY, &bytes, &size) != VEXLO_OK) return "(none)";
  std::string encoded(reinterpret_cast<const char*>(bytes), size);
  vexlo_free(bytes);
  return encoded;
}

vexlo_message* Decoded(const std::string& bytes) {
  vexlo_message* message = nullptr;
  EXPECT_EQ(vexlo_decode(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), VEXLO_BINARY,
                         -1, nullptr, &message),
            VEXLO_OK);
  return message;
}

// What a call works on, made with the allocator disarmed: a filled response, its first port,
// a filled status, and outputs holding values that no call writes.
struct Scene {
  Scene()
      : response(Decoded(Filled<BrowseResponseOut>())),
        status(Decoded(Filled<ServerStatusOut>())),
        json(EncodeJson(*DecodeBinary(Filled<BrowseResponseOut>()))) {
    EXPECT_EQ(vexlo_port_at(response, 0, &port), VEXLO_OK);
  }
  ~Scene() {
    vexlo_message_free(made);
    vexlo_free(bytes);
    vexlo_message_free(response);
    vexlo_message_free(status);
  }

  vexlo_message* response;
  vexlo_message* port = nullptr;
  vexlo_message* status;
  std::string json;
  vexlo_message* made = nullptr;
  uint8_t* bytes = nullptr;
  std::size_t size = 0;
  const char* text = nullptr;
};

struct Call {
  const char* name;
  std::function<int(Scene&)> run;
};

const char kKey[] = "Description";
const std::size_t kKeySize = sizeof kKey - 1;

std::vector<Call> Calls() {
  const std::string binary = Filled<BrowseResponseOut>();
  return {
      {"vexlo_message_new", [](Scene& s) { return vexlo_message_new(VEXLO_PORT_INFO, &s.made); }},
      {"vexlo_message_copy", [](Scene& s) { return vexlo_message_copy(s.response, &s.made); }},
      {"vexlo_encode binary",
       [](Scene& s) { return vexlo_encode(s.response, VEXLO_BINARY, &s.bytes, &s.size); }},
      {"vexlo_encode JSON",
       [](Scene& s) { return vexlo_encode(s.response, VEXLO_JSON, &s.bytes, &s.size); }},
      {"vexlo_decode binary",
       [binary](Scene& s) {
         return vexlo_decode(reinterpret_cast<const uint8_t*>(binary.data()), binary.size(),
                             VEXLO_BINARY, -1, nullptr, &s.made);
       }},
      {"vexlo_decode JSON",
       [](Scene& s) {
         return vexlo_decode(reinterpret_cast<const uint8_t*>(s.json.data()), s.json.size(),
                             VEXLO_JSON, VEXLO_BROWSE_RESPONSE_OUT, nullptr, &s.made);
       }},
      {"vexlo_get_text",
       [](Scene& s) { return vexlo_get_text(s.status, VEXLO_SERVER_STATUS, &s.text, &s.size); }},
      {"vexlo_set_text",
       [](Scene& s) { return vexlo_set_text(s.status, VEXLO_SERVER_STATUS, "St\xC3\xA4tus", 7); }},
      {"vexlo_port_at", [](Scene& s) { return vexlo_port_at(s.response, 2, &s.made); }},
      {"vexlo_port_add", [](Scene& s) { return vexlo_port_add(s.response, &s.made); }},
      {"vexlo_port_remove", [](Scene& s) { return vexlo_port_remove(s.response, 1); }},
      {"vexlo_property_key",
       [](Scene& s) { return vexlo_property_key(s.port, 1, &s.text, &s.size); }},
      {"vexlo_property_get_text",
       [](Scene& s) { return vexlo_property_get_text(s.port, kKey, kKeySize, &s.text, &s.size); }},
      {"vexlo_property_set_u32",
       [](Scene& s) { return vexlo_property_set_u32(s.port, "New", 3, 1); }},
      {"vexlo_property_set_i32",
       [](Scene& s) { return vexlo_property_set_i32(s.port, kKey, kKeySize, -1); }},
      {"vexlo_property_set_bool",
       [](Scene& s) { return vexlo_property_set_bool(s.port, "New", 3, 1); }},
      {"vexlo_property_set_text",
       [](Scene& s) { return vexlo_property_set_text(s.port, "New", 3, "text", 4); }},
      {"vexlo_property_get_node",
       [](Scene& s) {
         return vexlo_property_get_node(s.port, kKey, kKeySize, VEXLO_JSON, &s.bytes, &s.size);
       }},
      {"vexlo_property_set_node",
       [](Scene& s) {
         static const char node[] = R"({"kind":"ScalarType<int>","name":"","value":-3})";
         return vexlo_property_set_node(s.port, "New", 3, VEXLO_JSON,
                                        reinterpret_cast<const uint8_t*>(node), sizeof node - 1);
       }},
      {"vexlo_property_remove",
       [](Scene& s) { return vexlo_property_remove(s.port, kKey, kKeySize); }},
  };
}

// Runs `call` with its 1st, 2nd, ... allocation refused (or every one from then on) until it
// completes without a refusal.
void RefuseEachAllocation(const Call& call, Mode mode) {
  std::size_t failed = 0;
  for (std::size_t n = 1;; ++n) {
    SCOPED_TRACE(std::string(call.name) + (mode == Mode::kOnlyNth ? ", only" : ", every from") +
                 " allocation " + std::to_string(n));
    const long live = FailingAllocator::Live();
    std::size_t refused = 0;
    {
      Scene scene;
      const std::string response = Encoded(scene.response);
      const std::string status = Encoded(scene.status);
      FailingAllocator::Arm(mode, n);
      const int code = call.run(scene);
      refused = FailingAllocator::Disarm();
      // Freeing a tree survives a refused allocation (it frees without growing its stack), so
      // a call may succeed with refusals; one that fails fails for want of memory alone.
      if (refused == 0 || code == VEXLO_OK) {
        EXPECT_EQ(code, VEXLO_OK) << vexlo_last_error_message();
      } else {
        const std::string function =
            std::string(call.name).substr(0, std::string(call.name).find(' '));
        EXPECT_EQ(code, VEXLO_E_NO_MEMORY);
        EXPECT_EQ(vexlo_last_error_code(), VEXLO_E_NO_MEMORY);
        EXPECT_EQ(std::string(vexlo_last_error_message()), function + ": out of memory");
        EXPECT_EQ(scene.made, nullptr);
        EXPECT_EQ(scene.bytes, nullptr);
        EXPECT_EQ(scene.text, nullptr);
        EXPECT_EQ(Encoded(scene.response), response) << "the response changed";
        EXPECT_EQ(Encoded(scene.status), status) << "the status changed";
        ++failed;
      }
      // A port handed out is the response's: not freed with the scene.
      if (std::string(call.name) == "vexlo_port_at" || std::string(call.name) == "vexlo_port_add") {
        scene.made = nullptr;
      }
    }
    if (::testing::Test::HasFailure()) return;
    EXPECT_EQ(FailingAllocator::Live(), live) << "allocations left live";
    if (::testing::Test::HasFailure()) return;
    if (refused == 0) break;
  }
  // Every call here allocates, bar the removal of a port, which only frees.
  if (std::string(call.name) != "vexlo_port_remove") {
    EXPECT_GT(failed, 0u) << call.name << " never failed for want of memory";
  }
}

TEST(AllocationFailureTest, CInterfaceOnlyTheNthAllocationFails) {
  for (const Call& call : Calls()) RefuseEachAllocation(call, Mode::kOnlyNth);
}

TEST(AllocationFailureTest, CInterfaceEveryAllocationFromTheNthOnFails) {
  for (const Call& call : Calls()) RefuseEachAllocation(call, Mode::kFromNth);
}

// An input of 64 MiB whose root's name fills it, with max_bytes 1024, is refused with 204
// before any of it is read, by every decoder: nothing of the name is decoded, so the largest
// allocation stays small (a name of 64 MiB decoded first took 256 MiB as a std::wstring). And
// a name longer than the caller's longest is refused unread within the limits too.
TEST(AllocationFailureTest, AnInputPastMaxBytesIsRefusedBeforeAnyWork) {
  constexpr std::size_t kSize = 64 * 1024 * 1024;
  std::string binary("VXTB\x01\x01", 6);
  // The name's length, kSize - 10, takes 4 bytes after the header and the tag.
  for (std::size_t name = kSize - 10; binary.size() < 10; name >>= 7)
    binary += static_cast<char>(name >= 0x80 ? 0x80 | (name & 0x7F) : name);
  binary.resize(kSize, 'a');
  std::string json = R"({"kind":"CompositeType","children":[],"name":")";
  json.resize(kSize - 2, 'a');
  json += "\"}";
  WireLimits limits;
  limits.maxBytes = 1024;
  vexlo_limits cLimits = VEXLO_LIMITS_INIT;
  cLimits.max_bytes = 1024;
  auto cDecode = [&](const std::string& input, int form, int messageClass) {
    vexlo_message* made = nullptr;
    const int code = vexlo_decode(reinterpret_cast<const uint8_t*>(input.data()), input.size(),
                                  form, messageClass, &cLimits, &made);
    vexlo_message_free(made);
    if (code != VEXLO_OK) throw ServiceModel::ServiceException(L"", nullptr, code);
  };
  struct Decoder {
    const char* name;
    std::function<void()> run;
  };
  const std::vector<Decoder> decoders = {
      {"vexlo_decode binary, class -1", [&] { cDecode(binary, VEXLO_BINARY, -1); }},
      {"vexlo_decode binary, CloseIn", [&] { cDecode(binary, VEXLO_BINARY, VEXLO_CLOSE_IN); }},
      {"vexlo_decode JSON, class -1", [&] { cDecode(json, VEXLO_JSON, -1); }},
      {"PeekRootName", [&] { PeekRootName(binary, limits, 17); }},
      {"PeekRootName, a longer name", [&] { PeekRootName(binary, WireLimits(), 17); }},
      {"DecodeBinary", [&] { DecodeBinary(binary, limits); }},
      {"DecodeJson", [&] { DecodeJson(json, limits); }},
      {"DecodeBinary, CloseIn",
       [&] {
         BrowseService::CloseIn close;
         DecodeBinary(binary, close, limits);
       }},
  };
  for (const Decoder& decoder : decoders) {
    SCOPED_TRACE(decoder.name);
    EXPECT_EQ(FailingAllocator::CountedCode(decoder.run), ServiceModel::kLimitExceeded);
    EXPECT_LE(FailingAllocator::Largest(), 4096u) << "the largest allocation, in bytes";
  }
}

}  // namespace
