/*
 * Reads a file or a stream into a string in pieces of 64 KiB and gives up once the string exceeds
 * the bound. Both readers append to `text`, so anything already in it counts towards the bound,
 * and both clear it on a failure inside the reading loop. A file that cannot be opened leaves it
 * as it was.
 */
#include "tools/Whole_file.hpp"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace vorn::tools {
namespace {

std::string too_large(const std::string& name, std::size_t bound) {
  return name + " is longer than " + std::to_string(bound) +
         " bytes; it is not read";
}

} // namespace

int open_for_reading(const std::string& path) {
  int fd = -1;
  do
    fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  while (fd < 0 && errno == EINTR);
  return fd;
}

bool read_whole_file(const std::string& path, std::size_t bound,
                     std::string& text, std::string& problem) {
  int fd = open_for_reading(path);
  if (fd < 0) {
    problem = "cannot read '" + path + "': " + std::strerror(errno);
    return false;
  }
  char buffer[65536];
  bool whole = true;
  while (true) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    // A signal that interrupts the read is no failure; the same read is tried again.
    if (n < 0 && errno == EINTR)
      continue;
    if (n < 0) {
      // A folder fails here, with "Is a directory".
      problem = "cannot read '" + path + "': " + std::strerror(errno);
      whole = false;
      break;
    }
    if (n == 0)
      break;
    text.append(buffer, static_cast<std::size_t>(n));
    // Checked after the append, so the string can pass the bound by at most one buffer before it
    // is dropped.
    if (text.size() > bound) {
      problem = too_large("'" + path + "'", bound);
      whole = false;
      break;
    }
  }
  ::close(fd);
  if (!whole)
    text.clear();
  return whole;
}

bool read_whole_stream(std::istream& in, const std::string& name,
                       std::size_t bound, std::string& text,
                       std::string& problem) {
  char buffer[65536];
  // The last, short piece makes read fail but still has a gcount. For 70000 bytes the pieces are
  // 65536 and 4464, then a count of 0 ends the loop.
  while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
    text.append(buffer, static_cast<std::size_t>(in.gcount()));
    if (text.size() > bound) {
      problem = too_large(name, bound);
      text.clear();
      return false;
    }
  }
  // Reaching the end sets only the eof and fail bits; bad means a real read error.
  if (in.bad()) {
    problem = "cannot read " + name;
    text.clear();
    return false;
  }
  return true;
}

} // namespace vorn::tools
