#pragma once
// Whole files read with a bound on their size: a file that never ends
// (/dev/zero) or is far too large ends with a message, not with the memory
// of the machine.

#include <cstddef>
#include <istream>
#include <string>

namespace vorn::tools {

// open(2) for reading, retried when interrupted; -1 with errno set.
int open_for_reading(const std::string& path);

// The content of the file at path ("-": none, see read_whole_stream) if it
// has at most `bound` bytes; else false, and `problem` names the file.
bool read_whole_file(const std::string& path, std::size_t bound,
                     std::string& text, std::string& problem);

// The same for a stream; `name` names it in the problem.
bool read_whole_stream(std::istream& in, const std::string& name,
                       std::size_t bound, std::string& text,
                       std::string& problem);

} // namespace vorn::tools
