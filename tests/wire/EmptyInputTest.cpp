// Every decoder of the C++ libraries on an empty input, given as a null pointer with a size of
// 0 and as a pointer to no bytes: each refuses it with its code, and none does anything
// undefined on the way (the sanitizer build stops at the first undefined behaviour, as it
// recovers from none). The C interface's decoders are held to the same in its own test
// (tests/c/CInterfaceTest.c), which runs alone: on Windows its self-contained DLL is not
// loaded beside the C++ DLLs.
#include <string>
#include <string_view>

#include <VexloWire.h>
#include <gtest/gtest.h>

#include "module/MessageClasses.h"

namespace {

using namespace ServiceModel::DataTypes;

long CodeOf(void (*decode)(std::string_view), std::string_view input) {
  try {
    decode(input);
  } catch (const ServiceModel::ServiceException& e) {
    return e.GetCode();
  }
  return 0;
}

TEST(EmptyInputTest, EveryDecoderRefusesItSoundly) {
  static const char kNone[1] = {0};
  for (const std::string_view empty : {std::string_view(), std::string_view(kNone, 0)}) {
    SCOPED_TRACE(empty.data() == nullptr ? "null" : "no bytes");
    EXPECT_EQ(CodeOf([](std::string_view in) { DecodeBinary(in); }, empty), 203);
    EXPECT_EQ(CodeOf([](std::string_view in) { DecodeJson(in); }, empty), 203);
    EXPECT_EQ(CodeOf([](std::string_view in) { PeekRootName(in); }, empty), 203);
    EXPECT_EQ(CodeOf([](std::string_view in) { PeekRootName(in, WireLimits(), 0); }, empty), 203);
    MessageClasses::ForEach([&](auto c) {
      using Message = typename decltype(c)::Type;
      SCOPED_TRACE(c.name);
      EXPECT_EQ(CodeOf(
                    [](std::string_view in) {
                      Message message;
                      DecodeBinary(in, message);
                    },
                    empty),
                203);
    });
  }
}

}  // namespace
