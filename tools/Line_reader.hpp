#pragma once
// Lines read from a file descriptor or a stream as they arrive, each at most
// a bound long and the whole source at most a bound long, so that endless
// or binary input (/dev/zero, /dev/urandom) costs a bounded amount of memory
// and ends. Reading one chunk at a time lets a caller wait for input and for
// other things (its child processes) at once.

#include <cstddef>
#include <istream>
#include <optional>
#include <string>

namespace vorn::tools {

struct read_bounds {
  // Without the line end; room for a formula of a few mebibytes (a family
  // generated at a large size).
  std::size_t line_bytes = std::size_t{16} << 20;
  std::size_t source_bytes = std::size_t{64} << 20;
};

class line_reader {
public:
  enum class result {
    line,        // `line` holds the next line, its end dropped
    too_long,    // the next line is longer than the bound; it is skipped
    waiting,     // no whole line yet: wait until fd() is readable
    end,         // no more lines
    failed,      // a read failed: error() says why
    source_too_long // the source passed its bound; the rest is not read
  };

  // Reads fd, closing it at the end when `owned`.
  line_reader(int fd, bool owned, read_bounds bounds);
  // Reads a stream (which may block: fd() is -1).
  line_reader(std::istream& in, read_bounds bounds);
  ~line_reader();
  line_reader(const line_reader&) = delete;
  line_reader& operator=(const line_reader&) = delete;

  // The next line, a carriage return before its end dropped; with `block`
  // false a descriptor is read at most once, and only when it has input.
  result next(std::string& line, bool block);
  // Whether next() must read its descriptor, which may wait for input:
  // no whole line is held.
  bool would_block() const;
  // The descriptor to wait for after result::waiting; -1 for a stream.
  int fd() const { return fd_; }
  // The number of the line last returned or skipped, from 1.
  std::size_t line_number() const { return line_number_; }
  const std::string& error() const { return error_; }

private:
  // The next whole line or too_long, from the buffer alone.
  std::optional<result> take_line(std::string& line);
  std::size_t held() const { return buffer_.size() - start_; }
  std::size_t longest_held() const;
  // One read into the buffer; false at the end or on a failure.
  bool read_once();

  int fd_ = -1;
  bool owned_ = false;
  std::istream* in_ = nullptr;
  read_bounds bounds_;
  std::string buffer_;
  std::size_t start_ = 0;   // of the first line not given yet
  std::size_t scanned_ = 0; // buffer_ up to here holds no line end
  std::size_t total_ = 0;
  std::size_t line_number_ = 0;
  bool skipping_ = false; // inside a line too long to keep
  bool at_end_ = false;
  bool finished_ = false;
  std::string error_;
};

} // namespace vorn::tools
