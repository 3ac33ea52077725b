#include "LineLog.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>

#ifdef _WIN32
#include <windows.h>
#else
#include <cerrno>

#include <poll.h>
#include <unistd.h>
#endif

namespace VexloBrowse {

// Straight to the descriptor or handle, past stdio: a writer blocked in a full pipe then
// holds no lock of the runtime's that the rest of the process or its exit could wait for.
bool WriteStdoutLine(const std::string& line) {
#ifdef _WIN32
  const std::string bytes = line + "\r\n";  // as the runtime's text mode writes lines
  HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  if (out == nullptr || out == INVALID_HANDLE_VALUE) return false;
  std::size_t done = 0;
  while (done < bytes.size()) {
    DWORD written = 0;
    if (!WriteFile(out, bytes.data() + done, static_cast<DWORD>(bytes.size() - done), &written,
                   nullptr) ||
        written == 0) {
      return false;
    }
    done += written;
  }
  return true;
#else
  const std::string bytes = line + "\n";
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t written = ::write(STDOUT_FILENO, bytes.data() + done, bytes.size() - done);
    if (written > 0) {
      done += static_cast<std::size_t>(written);
    } else if (written < 0 && errno == EINTR) {
      continue;
    } else if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      // Whoever shares the descriptor made it non-blocking: wait for room rather than spin.
      pollfd room{STDOUT_FILENO, POLLOUT, 0};
      ::poll(&room, 1, 100);
    } else {
      return false;  // EPIPE (SIGPIPE is ignored), a closed descriptor, ...
    }
  }
  return true;
#endif
}

struct LineLog::State {
  struct Entry {
    std::string line;
    unsigned long droppedBefore;  // lines lost between the one before and this one
  };

  std::function<bool(const std::string&)> write;
  std::size_t capacity;
  std::mutex mutex;
  std::condition_variable work;  // a line queued, lines dropped, or stopping
  std::condition_variable idle;  // the writer finished with what was queued
  std::deque<Entry> queue;
  unsigned long dropped = 0;  // since the last line queued
  bool busy = false;          // the writer holds a line taken from the queue
  bool stopping = false;
};

LineLog::LineLog(std::function<bool(const std::string&)> write, std::size_t capacity)
    : m_State(std::make_shared<State>()) {
  m_State->write = std::move(write);
  m_State->capacity = capacity;
  m_Writer = std::thread(Run, m_State);
}

LineLog::~LineLog() {
  {
    std::lock_guard<std::mutex> lock(m_State->mutex);
    m_State->stopping = true;
  }
  m_State->work.notify_one();
  if (Drain(std::chrono::seconds(1))) {
    m_Writer.join();
  } else {
    m_Writer.detach();  // it holds the state it uses
  }
}

void LineLog::Say(std::string line) {
  {
    std::lock_guard<std::mutex> lock(m_State->mutex);
    if (m_State->queue.size() >= m_State->capacity) {
      ++m_State->dropped;
      return;
    }
    m_State->queue.push_back({std::move(line), std::exchange(m_State->dropped, 0)});
  }
  m_State->work.notify_one();
}

bool LineLog::Drain(std::chrono::milliseconds wait) {
  std::unique_lock<std::mutex> lock(m_State->mutex);
  return m_State->idle.wait_for(lock, wait, [this] {
    return m_State->queue.empty() && m_State->dropped == 0 && !m_State->busy;
  });
}

void LineLog::Run(std::shared_ptr<State> state) {
  unsigned long lost = 0;  // lines lost and not yet said
  std::unique_lock<std::mutex> lock(state->mutex);
  for (;;) {
    state->work.wait(
        lock, [&] { return !state->queue.empty() || state->dropped > 0 || state->stopping; });
    if (state->queue.empty() && state->dropped == 0) return;  // stopping
    std::string line;
    bool haveLine = false;
    if (!state->queue.empty()) {
      line = std::move(state->queue.front().line);
      lost += state->queue.front().droppedBefore;
      state->queue.pop_front();
      haveLine = true;
    } else {
      lost += std::exchange(state->dropped, 0);
    }
    state->busy = true;
    lock.unlock();
    if (lost > 0 && state->write(std::to_string(lost) + " log lines dropped")) lost = 0;
    if (haveLine && !state->write(line)) ++lost;
    lock.lock();
    state->busy = false;
    if (state->queue.empty()) state->idle.notify_all();
  }
}

}  // namespace VexloBrowse
