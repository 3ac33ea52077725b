// What a decode may cost, held to in a child process whose address space is limited: inputs
// crafted to make a decoder reserve far more than their size are refused with the code their
// content earns, not with std::bad_alloc. Linux only; the sanitizer and valgrind runs, whose
// runtimes need address space of their own, leave it out.
#include <cstddef>
#include <cstdio>
#include <new>
#include <string>

#include <gtest/gtest.h>

#include "VexloWire.h"
#include "service_model/ServiceException.h"
#include "service_model/Wire.h"

#if defined(__linux__) && !defined(VEXLO_NO_ADDRESS_SPACE_LIMIT)
#include <sys/resource.h>
#include <unistd.h>
#define VEXLO_ADDRESS_SPACE_LIMIT 1
#endif

namespace {

#ifdef VEXLO_ADDRESS_SPACE_LIMIT

using namespace ServiceModel::DataTypes;

constexpr std::size_t kMiB = 1024 * 1024;

void Varint(std::string& out, std::size_t value) {
  while (value >= 0x80) {
    out += static_cast<char>(0x80 | (value & 0x7F));
    value >>= 7;
  }
  out += static_cast<char>(value);
}

// `size` bytes of binary: `levels` composites, each inside the one before and each declaring
// as many children as the bytes after its count could hold, then ScalarType<bool> leaves of
// three bytes to the end. Past 101 levels the first leaf is deeper than maxDepth; at 100 the
// decoder reads a million of them before maxNodes stops it.
std::string NestedBinary(int levels, std::size_t size) {
  std::string bytes = "VXTB\x01";
  for (int level = 0; level < levels; ++level) {
    bytes += "\x01";  // CompositeType, empty name
    bytes += '\0';
    Varint(bytes, (size - bytes.size() - 4) / 3);  // the count takes 4 bytes
  }
  while (bytes.size() + 3 <= size) bytes += std::string("\x04\x00\x00", 3);
  bytes.resize(size, '\0');
  return bytes;
}

// The same tree in JSON, which declares no counts: 101 nested composites, then leaves.
std::string NestedJson(std::size_t size) {
  std::string json;
  for (int level = 0; level <= 100; ++level)
    json += R"({"kind":"CompositeType","name":"","children":[)";
  const std::string leaf = R"({"kind":"ScalarType<bool>","name":"","value":true},)";
  while (json.size() + leaf.size() + 2 * 101 <= size) json += leaf;
  json.pop_back();
  for (int level = 0; level <= 100; ++level) json += "]}";
  return json;
}

// A node whose kind is a name of `size` bytes, which no kind has.
std::string LongKind(std::size_t size) {
  return R"({"kind":")" + std::string(size, 'k') + R"(","name":""})";
}

// The decoders under test: both forms into a tree, and the binary form straight into a
// message, which checks and skips whatever it does not read as the tree would.
enum class Road { kBinaryTree, kJsonTree, kDirectResponse, kDirectPort, kDirectFlat };

void Decode(Road road, const std::string& input, const WireLimits& limits) {
  switch (road) {
    case Road::kBinaryTree:
      DecodeBinary(input, limits);
      break;
    case Road::kJsonTree:
      DecodeJson(input, limits);
      break;
    case Road::kDirectResponse: {
      BrowseService::BrowseResponseOut response;
      DecodeBinary(input, response, limits);
      break;
    }
    case Road::kDirectPort: {
      BrowseService::PortInfo port;
      DecodeBinary(input, port, limits);
      break;
    }
    case Road::kDirectFlat: {
      BrowseService::StartBrowseIn request;
      DecodeBinary(input, request, limits);
      break;
    }
  }
}

// In the child: limits its address space to `limit`, decodes and exits with 0 when the
// decoder refused the input with `code` and a description shorter than 300 bytes, else 1
// (another code), 2 (out of memory) or 3 (a long description, or no refusal).
[[noreturn]] void DecodeLimited(const std::string& input, Road road, long code, std::size_t limit) {
  const rlimit bound{limit, limit};
  if (setrlimit(RLIMIT_AS, &bound) != 0) _exit(4);
  WireLimits limits;
  limits.maxBytes = input.size();
  int status = 3;
  try {
    Decode(road, input, limits);
  } catch (const ServiceModel::ServiceException& e) {
    status = e.GetCode() != code ? 1 : std::string(e.what()).size() < 300 ? 0 : 3;
    if (status != 0) std::fprintf(stderr, "%.200s\n", e.what());
  } catch (const std::bad_alloc&) {
    status = 2;
  }
  _exit(status);
}

TEST(AddressSpaceTest, CraftedInputsAreRefusedForTheirContentWithinAGibibyte) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  struct Case {
    const char* what;
    const std::string* input;
    Road road;
    long code;
  };
  const std::string nested101 = NestedBinary(101, 16 * kMiB);
  const std::string nested100 = NestedBinary(100, 16 * kMiB);
  const std::string json = NestedJson(16 * kMiB);
  const std::string longKind = LongKind(64 * kMiB);
  const Case cases[] = {
      {"binary, 101 levels of counts", &nested101, Road::kBinaryTree, ServiceModel::kLimitExceeded},
      {"binary, 100 levels of counts", &nested100, Road::kBinaryTree, ServiceModel::kLimitExceeded},
      // The direct road meets a composite where its first member should be, notes the shape
      // fault and reads on through the counts, as the tree would: the bytes' 204 comes first.
      {"direct response, 101 levels", &nested101, Road::kDirectResponse,
       ServiceModel::kLimitExceeded},
      {"direct response, 100 levels", &nested100, Road::kDirectResponse,
       ServiceModel::kLimitExceeded},
      {"direct port, 100 levels", &nested100, Road::kDirectPort, ServiceModel::kLimitExceeded},
      {"direct flat message, 100 levels", &nested100, Road::kDirectFlat,
       ServiceModel::kLimitExceeded},
      {"JSON, nested arrays", &json, Road::kJsonTree, ServiceModel::kLimitExceeded},
      {"JSON, a kind of 64 MiB", &longKind, Road::kJsonTree, ServiceModel::kMalformedEncoding},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EXIT(DecodeLimited(*c.input, c.road, c.code, 1024 * kMiB), ::testing::ExitedWithCode(0),
                "");
  }
}

#else

TEST(AddressSpaceTest, CraftedInputsAreRefusedForTheirContentWithinAGibibyte) {
  GTEST_SKIP() << "the address space is limited on Linux only, and not under a sanitizer";
}

#endif

}  // namespace
