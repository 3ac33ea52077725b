// Every decoder, and the C interface's, on an empty input, given as a null pointer with a size
// of 0 and as a pointer to no bytes: each refuses it with its code, and none does anything
// undefined on the way (the sanitizer build stops at the first undefined behaviour, as it
// recovers from none).
#include <cstdint>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "module/MessageClasses.h"
#include "support/TwoRoads.h"
#include "vexlo_c.h"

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

    const auto* bytes = reinterpret_cast<const std::uint8_t*>(empty.data());
    for (const int form : {VEXLO_BINARY, VEXLO_JSON}) {
      for (int messageClass = -1; messageClass < static_cast<int>(MessageClasses::kCount);
           ++messageClass) {
        vexlo_message* made = nullptr;
        EXPECT_EQ(vexlo_decode(bytes, 0, form, messageClass, nullptr, &made),
                  VEXLO_E_MALFORMED_ENCODING)
            << "form " << form << ", class " << messageClass;
        EXPECT_EQ(made, nullptr);
      }
      vexlo_message* port = nullptr;
      ASSERT_EQ(vexlo_message_new(VEXLO_PORT_INFO, &port), VEXLO_OK);
      const int code = vexlo_property_set_node(port, "k", 1, form, bytes, 0);
      EXPECT_EQ(code, empty.data() == nullptr ? VEXLO_OK : VEXLO_E_MALFORMED_ENCODING);
      vexlo_message_free(port);
    }
  }
}

}  // namespace
