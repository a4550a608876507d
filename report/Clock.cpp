#include "report/Clock.hpp"

#include <cstdio>
#include <ctime>

namespace vorn::report {

namespace {

// WebAssembly has no processor-time clock; its one thread's elapsed time
// stands in for it there.
double seconds_of(clockid_t clock) {
  timespec ts{};
  if (clock_gettime(clock, &ts) != 0)
    clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

} // namespace

double processor_time() { return seconds_of(CLOCK_PROCESS_CPUTIME_ID); }

double thread_processor_time() { return seconds_of(CLOCK_THREAD_CPUTIME_ID); }

std::string format_time(double seconds) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.12g", seconds);
  std::string text = buf;
  if (text.find_first_not_of("-0123456789") == std::string::npos)
    text += '.';
  return text;
}

} // namespace vorn::report
