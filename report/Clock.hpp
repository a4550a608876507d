#pragma once
// Processor time, and how the program writes an elapsed time.

#include <string>

namespace vorn::report {

// Processor time (user plus system) of the process, in seconds.
double processor_time();
// Processor time of the calling thread alone, in seconds: what one of
// several decisions running at once in a process spent.
double thread_processor_time();

// An elapsed time: "%.12g", with "." appended to a text of digits alone.
std::string format_time(double seconds);

} // namespace vorn::report
