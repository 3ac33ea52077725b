// The server's log: a writer that blocks or fails never holds up the one who logs, lines that
// find the queue full are counted and the count is said, and a blocked writer does not hold
// up the end either.
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "LineLog.h"

namespace {

using namespace std::chrono_literals;
using VexloBrowse::LineLog;

// A stand-in for stdout: it keeps the lines written, can be made to block (a pipe nobody
// reads) or to fail (a broken one). Shared with the writer, which may outlive a test's log.
struct Sink {
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<std::string> lines;
  bool blocked = false;
  bool broken = false;
  int waiting = 0;  // writes held up by `blocked`

  bool Write(const std::string& line) {
    std::unique_lock<std::mutex> lock(mutex);
    ++waiting;
    changed.notify_all();
    changed.wait(lock, [this] { return !blocked; });
    --waiting;
    if (broken) return false;
    lines.push_back(line);
    return true;
  }
  void Set(bool block, bool fail) {
    std::lock_guard<std::mutex> lock(mutex);
    blocked = block;
    broken = fail;
    changed.notify_all();
  }
  // Waits until the writer is held up in a write.
  bool Held() {
    std::unique_lock<std::mutex> lock(mutex);
    return changed.wait_for(lock, 10s, [this] { return waiting > 0; });
  }
  std::vector<std::string> Lines() {
    std::lock_guard<std::mutex> lock(mutex);
    return lines;
  }
};

TEST(LineLogTest, LinesPastAFullQueueAreDroppedCountedAndSaid) {
  auto sink = std::make_shared<Sink>();
  sink->Set(true, false);
  {
    LineLog log([sink](const std::string& line) { return sink->Write(line); }, 3);
    log.Say("a");
    ASSERT_TRUE(sink->Held());  // "a" taken, the queue empty again
    for (const char* line : {"b", "c", "d", "e", "f"}) log.Say(line);  // "e" and "f" dropped
    EXPECT_FALSE(log.Drain(0ms));
    sink->Set(false, false);
    ASSERT_TRUE(log.Drain(10s));
    log.Say("g");
    ASSERT_TRUE(log.Drain(10s));
  }
  EXPECT_EQ(sink->Lines(),
            (std::vector<std::string>{"a", "b", "c", "d", "2 log lines dropped", "g"}));
}

TEST(LineLogTest, LinesLostToABrokenOutputAreSaidWhenWritingWorksAgain) {
  auto sink = std::make_shared<Sink>();
  sink->Set(false, true);
  LineLog log([sink](const std::string& line) { return sink->Write(line); }, 8);
  log.Say("a");
  log.Say("b");
  ASSERT_TRUE(log.Drain(10s));
  sink->Set(false, false);
  log.Say("c");
  ASSERT_TRUE(log.Drain(10s));
  EXPECT_EQ(sink->Lines(), (std::vector<std::string>{"2 log lines dropped", "c"}));
}

// A reader who never reads again must not keep the server from ending.
TEST(LineLogTest, AWriterBlockedForGoodDoesNotHoldUpTheEnd) {
  auto sink = std::make_shared<Sink>();
  sink->Set(true, false);
  const auto started = std::chrono::steady_clock::now();
  {
    LineLog log([sink](const std::string& line) { return sink->Write(line); }, 8);
    log.Say("a");
    ASSERT_TRUE(sink->Held());
  }
  EXPECT_LT(std::chrono::steady_clock::now() - started, 10s);
  sink->Set(false, true);  // lets the writer that was left behind end before the test does
}

}  // namespace
