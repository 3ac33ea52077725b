// The C interface's last error is each thread's own: two threads fail differently at the same
// time, round after round, and each reads back its own code and message; a thread that has not
// failed reads no error at all, whatever the others did.
#include <atomic>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "vexlo_c.h"

namespace {

constexpr int kRounds = 2000;

// Fails `fail` kRounds times once both threads are ready; returns the rounds after which the
// thread's last error was not `code` with a message holding `text`.
template <typename Fail>
int FailRepeatedly(std::atomic<int>& ready, Fail fail, int code, const std::string& text) {
  ready.fetch_add(1);
  while (ready.load() < 2) std::this_thread::yield();
  int wrong = 0;
  for (int round = 0; round < kRounds; ++round) {
    const int returned = fail();
    if (returned != code || vexlo_last_error_code() != code ||
        std::string(vexlo_last_error_message()).find(text) == std::string::npos) {
      ++wrong;
    }
  }
  return wrong;
}

TEST(ThreadTest, CInterfaceLastErrorIsPerThread) {
  vexlo_message* status = nullptr;
  vexlo_message* port = nullptr;
  ASSERT_EQ(vexlo_message_new(VEXLO_SERVER_STATUS_OUT, &status), VEXLO_OK);
  ASSERT_EQ(vexlo_message_new(VEXLO_PORT_INFO, &port), VEXLO_OK);
  std::atomic<int> ready{0};
  int wrongA = -1;
  int wrongB = -1;
  std::thread a([&] {
    wrongA = FailRepeatedly(
        ready,
        [status] {
          uint32_t value = 0;
          return vexlo_get_u32(status, 99, &value);
        },
        VEXLO_E_ARGUMENT, "vexlo_get_u32: 99 is no member");
  });
  std::thread b([&] {
    wrongB = FailRepeatedly(
        ready,
        [port] {
          int32_t value = 0;
          return vexlo_property_get_i32(port, "missing", 7, &value);
        },
        VEXLO_E_NOT_FOUND, "vexlo_property_get_i32: no property of the key \"missing\"");
  });
  int freshCode = -1;
  std::string freshMessage = "unread";
  std::thread fresh([&] {
    while (ready.load() < 2) std::this_thread::yield();
    freshCode = vexlo_last_error_code();
    freshMessage = vexlo_last_error_message();
  });
  a.join();
  b.join();
  fresh.join();
  EXPECT_EQ(wrongA, 0);
  EXPECT_EQ(wrongB, 0);
  EXPECT_EQ(freshCode, 0);
  EXPECT_EQ(freshMessage, "");
  vexlo_message_free(status);
  vexlo_message_free(port);
}

}  // namespace
