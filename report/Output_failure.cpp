/*
 * Checks writes by flushing and then testing the stream. The reason in a message comes from errno,
 * so it is cleared before the write, and write_failure must be called before anything else can
 * change it.
 */
#include "report/Output_failure.hpp"

#include <cerrno>
#include <cstring>

namespace vorn::report {

bool write_and_flush(std::ostream& out, std::string_view text) {
  errno = 0; // so that write_failure gives the reason of this write only
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  out.flush();
  return static_cast<bool>(out);
}

std::string write_failure(const std::string& what) {
  std::string message = "cannot write to " + what;
  if (errno != 0)
    message += std::string(": ") + std::strerror(errno);
  return message;
}

int status_after_output(int status, int failure_status, std::ostream& out,
                        std::ostream& err, const std::string& program) {
  errno = 0;
  out.flush();
  if (!out) {
    err << program << ": " << write_failure("standard output") << "\n";
    // A status that already tells of a failure is kept; only 0 is replaced.
    status = status == 0 ? failure_status : status;
  }
  err.flush();
  if (!err && status == 0)
    status = failure_status;
  return status;
}

} // namespace vorn::report
