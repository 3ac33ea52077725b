// Distinct messages on different threads share nothing but the type names, which they only
// read. Eight threads each build, store, read back, copy and assign messages of every class,
// a response of fifty records among them, and check every result; run under ThreadSanitizer
// (the tsan preset), any data race between them is reported.
#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "messages/MessageFixtures.h"

namespace {

using namespace Fixtures;
using ServiceModel::StubProxy::UserParameters;

constexpr unsigned int kThreads = 8;
constexpr unsigned int kRecords = 50;
constexpr int kRounds = 50;

// Values of the thread's own, so that data taken from another thread's message would show.
template <typename Message>
void MakeOwn(Message& m, unsigned int thread) {
  m.m_ServiceId = 1000 + thread;
}
void MakeOwn(PortInfo& m, unsigned int thread) {
  m.m_PropertyBag[L"Thread"] = AnyType(new ScalarType<unsigned int>(thread, L""));
}
void MakeOwn(BrowseResponseOut& m, unsigned int thread) {
  m.m_ServiceId = 1000 + thread;
  for (unsigned int i = 3; i < kRecords; ++i) AddPort(m, MakePort(thread * 100 + i));
}

// Round after round, one message's way through the tree and through every kind of copy; each
// result must equal the message. Returns the number of results that did not.
template <typename Message>
int Exercise(unsigned int thread) {
  Message message;
  Fill(message);
  MakeOwn(message, thread);
  const std::string expected = Members(message);
  int faults = 0;
  for (int round = 0; round < kRounds; ++round) {
    std::unique_ptr<ServiceType> tree(message.StoreTo(nullptr));
    Message read;
    read.InitFrom(tree.get());
    std::unique_ptr<UserParameters> clone(static_cast<const UserParameters&>(read).Copy());
    Message assigned;
    assigned = dynamic_cast<const Message&>(*clone);
    Message copied(assigned);
    tree.reset();
    clone.reset();
    if (Members(read) != expected) ++faults;
    if (Members(copied) != expected) ++faults;
    if (copied.GetParamName() != Message::m_TypeName) ++faults;
  }
  return faults;
}

int ExerciseAll(unsigned int thread) {
  int faults = 0;
  MessageClasses::ForEach([&](auto c) { faults += Exercise<typename decltype(c)::Type>(thread); });
  return faults;
}

TEST(ThreadTest, DistinctMessagesOnEightThreadsDoNotInterfere) {
  std::vector<int> faults(kThreads, -1);
  std::atomic<unsigned int> ready{0};
  std::vector<std::thread> threads;
  for (unsigned int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t, &faults, &ready] {
      // Start together, so that the threads overlap even on few cores.
      ready.fetch_add(1);
      while (ready.load() < kThreads) std::this_thread::yield();
      faults[t] = ExerciseAll(t);
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (unsigned int t = 0; t < kThreads; ++t) EXPECT_EQ(faults[t], 0) << "thread " << t;
}

}  // namespace
