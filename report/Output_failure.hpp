#pragma once
// Writes whose failure must not pass for success: a batch whose records
// were lost (a full disk, a closed pipe) ends with a failure status.

#include <ostream>
#include <string>
#include <string_view>

namespace vorn::report {

// Writes text to out and flushes it; false when out has failed (now or
// before).
bool write_and_flush(std::ostream& out, std::string_view text);

// The message of a failed write to `what` ("standard output"), with the
// system's reason when it gave one.
std::string write_failure(const std::string& what);

// The exit status of a program that would end with `status` after writing
// to out and err: out and err are flushed, a failure of out is told on err,
// and a failure of either turns a success into `failure_status`.
int status_after_output(int status, int failure_status, std::ostream& out,
                        std::ostream& err, const std::string& program);

} // namespace vorn::report
