// How the tool fails: a one-line message for stderr and the exit status it ends with.
#ifndef VEXLOCOMMON_TOOL_FAILURE_H_
#define VEXLOCOMMON_TOOL_FAILURE_H_

#include <stdexcept>
#include <string>

namespace VexloTree {

// The exit statuses of vexlo-tree.
enum ExitStatus : int {
  kSuccess = 0,
  // The input was refused (a ServiceException), or a file could not be read or written.
  kFailed = 1,
  // The command line asks for something the tool does not do.
  kBadUsage = 2,
};

// Raised by the tool's own checks; the message names the file or the option concerned.
class Failure : public std::runtime_error {
 public:
  Failure(ExitStatus status, const std::string& message)
      : std::runtime_error(message), m_Status(status) {}
  ExitStatus GetStatus() const noexcept { return m_Status; }

 private:
  ExitStatus m_Status;
};

}  // namespace VexloTree

#endif  // VEXLOCOMMON_TOOL_FAILURE_H_
