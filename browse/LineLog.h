// The log of vexlo-browsed: lines that a thread of its own writes, so that a reader who stops
// reading (a full pipe) or goes away (a broken one) never holds up or ends the server.
#ifndef VEXLOCOMMON_BROWSE_LINE_LOG_H_
#define VEXLOCOMMON_BROWSE_LINE_LOG_H_

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace VexloBrowse {

// Writes one whole line (without its line end) to stdout, waiting while stdout is full; false
// when stdout is closed or broken. Never raises SIGPIPE: the server ignores it.
bool WriteStdoutLine(const std::string& line);

class LineLog {
 public:
  // Writes with `write` (false: the line is lost) on a thread of its own; at most `capacity`
  // lines wait for it.
  explicit LineLog(std::function<bool(const std::string&)> write = WriteStdoutLine,
                   std::size_t capacity = 1024);
  // Waits up to a second for the lines still queued; a writer still blocked then is left to
  // the end of the process, so that a reader who stopped reading never holds up the exit.
  ~LineLog();
  LineLog(const LineLog&) = delete;
  LineLog& operator=(const LineLog&) = delete;

  // Queues `line` and returns at once. A line that finds the queue full is dropped and
  // counted; the writer says how many were lost ("N log lines dropped") before the next line
  // it writes, or as soon as the queue is empty.
  void Say(std::string line);

  // Waits up to `wait` for every line queued so far to be written or lost; true if so.
  bool Drain(std::chrono::milliseconds wait);

 private:
  struct State;
  static void Run(std::shared_ptr<State> state);

  std::shared_ptr<State> m_State;  // shared with the writer, which may outlive this object
  std::thread m_Writer;
};

}  // namespace VexloBrowse

#endif  // VEXLOCOMMON_BROWSE_LINE_LOG_H_
