/*
 * Cuts a descriptor or stream into lines while keeping a bounded amount in memory. next first
 * serves lines from the buffer through take_line and calls read_once for another chunk only when
 * no whole line is held. Offsets into the buffer mark what has been given and what has been
 * searched, and finished_ makes every call after the end or a failure return end.
 */
#include "tools/Line_reader.hpp"

#include <cerrno>
#include <cstring>
#include <poll.h>
#include <unistd.h>

namespace vorn::tools {
namespace {

constexpr std::size_t chunk_bytes = 65536;

// Whether a read of fd would not wait (it has input, its end or an error).
bool readable_now(int fd) {
  // The zero timeout makes poll return at once. A failed poll also counts as readable, so that the
  // read which follows reports the error.
  pollfd p{fd, POLLIN, 0};
  int ready;
  do
    ready = ::poll(&p, 1, 0);
  while (ready < 0 && errno == EINTR);
  return ready != 0;
}

} // namespace

line_reader::line_reader(int fd, bool owned, read_bounds bounds)
    : fd_(fd), owned_(owned), bounds_(bounds) {}

line_reader::line_reader(std::istream& in, read_bounds bounds)
    : in_(&in), bounds_(bounds) {}

line_reader::~line_reader() {
  if (owned_ && fd_ >= 0)
    ::close(fd_);
}

bool line_reader::would_block() const {
  return in_ == nullptr && !at_end_ && !finished_ &&
         held() <= longest_held() &&
         buffer_.find('\n', scanned_) == std::string::npos;
}

std::size_t line_reader::longest_held() const {
  return bounds_.line_bytes + 1; // a carriage return may end the line
}

// The search resumes at scanned_, so a long line arriving in many chunks is not searched again
// from its start.
std::optional<line_reader::result> line_reader::take_line(std::string& line) {
  const std::size_t end = buffer_.find('\n', scanned_);
  if (end == std::string::npos) {
    scanned_ = buffer_.size();
    return std::nullopt;
  }
  std::size_t length = end - start_;
  if (length > 0 && buffer_[end - 1] == '\r')
    --length;
  const std::size_t begin = start_;
  // Moved on before the length is judged, so a line that is too long is passed over as well.
  start_ = scanned_ = end + 1;
  if (skipping_) { // the end of a line already reported too long
    skipping_ = false;
    // Recurses one level at most, as skipping_ has just been cleared.
    return take_line(line);
  }
  ++line_number_;
  if (length > bounds_.line_bytes)
    return result::too_long;
  line.assign(buffer_, begin, length);
  return result::line;
}

bool line_reader::read_once() {
  char chunk[chunk_bytes];
  std::size_t n = 0;
  if (in_) {
    in_->read(chunk, sizeof chunk);
    n = static_cast<std::size_t>(in_->gcount());
    if (in_->bad()) {
      error_ = "a read failed";
      return false;
    }
  } else {
    ssize_t got;
    do
      got = ::read(fd_, chunk, sizeof chunk);
    while (got < 0 && errno == EINTR);
    if (got < 0) {
      // A folder fails here, with "Is a directory".
      error_ = std::strerror(errno);
      return false;
    }
    n = static_cast<std::size_t>(got);
  }
  if (n == 0) {
    at_end_ = true;
    return false;
  }
  total_ += n;
  // Both offsets must shift by the bytes erased.
  buffer_.erase(0, start_); // the lines given already
  scanned_ -= start_;
  start_ = 0;
  buffer_.append(chunk, n);
  return true;
}

line_reader::result line_reader::next(std::string& line, bool block) {
  if (finished_)
    return result::end;
  bool has_read = false; // without blocking, a descriptor is read once
  while (true) {
    if (std::optional<result> r = take_line(line))
      return *r;
    // With a bound of 10, 11 bytes may still be 10 and a carriage return, but 12 cannot fit. The
    // line is counted and reported once; its later chunks are dropped quietly.
    if (held() > longest_held()) {
      buffer_.clear();
      start_ = scanned_ = 0;
      if (!skipping_) {
        skipping_ = true;
        ++line_number_;
        return result::too_long;
      }
    }
    if (at_end_) {
      finished_ = true;
      // Input may end without a line end; what is left is then the last line.
      if (held() == 0 || skipping_)
        return result::end;
      line.assign(buffer_, start_, held());
      if (line.back() == '\r')
        line.pop_back();
      ++line_number_;
      return line.size() > bounds_.line_bytes ? result::too_long
                                               : result::line;
    }
    if (total_ > bounds_.source_bytes) {
      finished_ = true;
      return result::source_too_long;
    }
    if (!block && in_ == nullptr && (has_read || !readable_now(fd_)))
      return result::waiting;
    has_read = true;
    // read_once returns false at the end too; at_end_ tells that from a failure and lets the loop
    // deliver the last line.
    if (!read_once() && !at_end_) {
      finished_ = true;
      return result::failed;
    }
  }
}

} // namespace vorn::tools
