// GoogleTest's view of the message classes, for the suites that run across all of them: the
// one list as a typed suite's types, named by the classes' type names. Fill and Members come
// from tests/support/MessageFill.h.
#ifndef VEXLOCOMMON_TESTS_MESSAGES_MESSAGE_FIXTURES_H_
#define VEXLOCOMMON_TESTS_MESSAGES_MESSAGE_FIXTURES_H_

#include <string>

#include <gtest/gtest.h>

#include "support/MessageFill.h"

namespace Fixtures {

// The classes, for typed suites, and their type names as GoogleTest's names for them:
//   TYPED_TEST_SUITE(MyTest, AllMessages, MessageNames);
using AllMessages = MessageClasses::Apply<::testing::Types>;

class MessageNames {
 public:
  template <typename T>
  static std::string GetName(int) {
    std::wstring name = T::m_TypeName;
    return std::string(name.begin(), name.end());
  }
};

}  // namespace Fixtures

#endif  // VEXLOCOMMON_TESTS_MESSAGES_MESSAGE_FIXTURES_H_
