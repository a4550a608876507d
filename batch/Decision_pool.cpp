#include "batch/Decision_pool.hpp"

#include "report/Failure_messages.hpp"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace vorn::batch {
namespace {

using clock_type = std::chrono::steady_clock;
// How long after the --timeout limit a child that has not ended is killed:
// time to give back the memory of a large decision it stopped.
constexpr std::chrono::seconds kill_grace{1};

// Above a child's --memory budget, the room its address space has.
constexpr rlim_t address_space_room = rlim_t{1} << 30;

// Each report is one line: its JSON form, after this mark for an interim
// report. The final report is the last line.
constexpr std::string_view interim_mark = "interim ";

// Writes all of text to fd; false on an error other than an interruption.
bool write_all(int fd, std::string_view text) {
  while (!text.empty()) {
    ssize_t n = ::write(fd, text.data(), text.size());
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      return false;
    text.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

pid_t wait_for(pid_t pid, int& status) {
  pid_t r;
  do
    r = ::waitpid(pid, &status, 0);
  while (r < 0 && errno == EINTR);
  return r;
}

// A child's output: its last whole interim report, then the final report.
struct sent_reports {
  std::optional<formats::decision_record> interim;
  std::string_view final_text;
};

sent_reports split_reports(std::string_view data) {
  sent_reports out;
  while (data.substr(0, interim_mark.size()) == interim_mark) {
    const std::size_t end = data.find('\n');
    if (end == std::string_view::npos)
      return out; // cut short: no final report either
    if (auto r = formats::record_from_json(
            data.substr(interim_mark.size(), end - interim_mark.size())))
      out.interim = std::move(*r);
    data.remove_prefix(end + 1);
  }
  out.final_text = data;
  return out;
}

// The final report: one whole line and nothing after it.
std::optional<formats::decision_record> final_report(std::string_view text) {
  if (text.empty() || text.find('\n') != text.size() - 1)
    return std::nullopt;
  return formats::record_from_json(text.substr(0, text.size() - 1));
}

std::string report_line(const formats::decision_record& r) {
  return formats::record_json(r) + "\n";
}

struct running_job {
  std::size_t index;
  pid_t pid;
  int fd; // read end of the report pipe
  std::string data;
  clock_type::time_point deadline;
  bool has_deadline;
};

// The child's side: limit memory, decide, send the report, exit without
// running the parent's exit handlers or flushing its buffers.
[[noreturn]] void be_child(std::size_t index, int fd, pid_t parent,
                           const std::vector<running_job>& siblings,
                           const pool_limits& limits,
                           const pool_callbacks& callbacks) {
  // A child outlives no parent: a stopped batch leaves no runaway behind.
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (::getppid() != parent)
    ::_exit(4);
  for (const running_job& s : siblings)
    ::close(s.fd);
  formats::decision_record report;
  try {
    if (limits.memory_mb > 0) {
      // The decision's own budget stops it first; the limit is the last
      // guard, with room for the decision's stack, the program and the
      // allocator's slack.
      rlim_t bytes = (static_cast<rlim_t>(limits.memory_mb) << 20) +
                     address_space_room;
      rlimit limit{bytes, bytes};
      if (::setrlimit(RLIMIT_AS, &limit) != 0)
        throw std::runtime_error(std::string("cannot limit memory: ") +
                                 std::strerror(errno));
    }
    const interim_sender send = [fd](const formats::decision_record& r) {
      write_all(fd, std::string(interim_mark) + report_line(r));
    };
    report = callbacks.work(index, send);
  } catch (const std::exception& e) {
    report = formats::decision_record{};
    report.error_message = e.what();
  } catch (...) {
    report = formats::decision_record{};
    report.error_message = report::unexpected_failure;
  }
  bool sent = write_all(fd, report_line(report));
  ::close(fd);
  ::_exit(sent ? 0 : 3);
}

// At most this many jobs are started and not yet handed over in order: the
// outcomes held while an early job runs long stay few.
constexpr std::size_t reorder_window = 256;

class pool {
public:
  pool(const job_feed& feed, const pool_limits& limits,
       const pool_callbacks& callbacks)
      : feed_(feed), limits_(limits), callbacks_(callbacks) {}

  void run() {
    while (!feed_ended_ || next_to_report_ < next_to_start_) {
      const int input = start_known_jobs();
      wait_for_events(input);
      stop_late_jobs();
      report_in_order();
    }
  }

private:
  // Whether a step failed for want of what a running job gives back when
  // it ends (descriptors, processes): then the job waits for a slot.
  bool may_wait_for_a_slot(int error) const {
    return !active_.empty() &&
           (error == EMFILE || error == ENFILE || error == EAGAIN);
  }

  // Starts job `index`, or reports it failed; false when it must wait for
  // a running job to end first.
  bool start(std::size_t index) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) {
      if (may_wait_for_a_slot(errno))
        return false;
      fail_to_start(index, "pipe");
      return true;
    }
    // Nothing buffered may be written twice, once by each process.
    std::fflush(nullptr);
    pid_t parent = ::getpid();
    pid_t pid = ::fork();
    if (pid < 0) {
      const int error = errno;
      ::close(fds[0]);
      ::close(fds[1]);
      if (may_wait_for_a_slot(error))
        return false;
      errno = error;
      fail_to_start(index, "fork");
      return true;
    }
    if (pid == 0) {
      ::close(fds[0]);
      be_child(index, fds[1], parent, active_, limits_, callbacks_);
    }
    ::close(fds[1]);
    running_job job{index, pid, fds[0], "", clock_type::now(), false};
    if (limits_.timeout_seconds > 0) {
      // The child's own decision stops at the limit; the child is killed
      // only when it has not ended a while later.
      job.has_deadline = true;
      job.deadline += std::chrono::duration_cast<clock_type::duration>(
          std::chrono::duration<double>(limits_.timeout_seconds) +
          kill_grace);
    }
    active_.push_back(std::move(job));
    return true;
  }

  void fail_to_start(std::size_t index, const char* step) {
    job_outcome o;
    o.failure = std::string("cannot start a process (") + step +
                "): " + std::strerror(errno);
    finish(index, std::move(o));
  }

  // Starts jobs while there are free slots and known jobs, and makes one
  // job more known ahead (so that the end of the feed is seen early); the
  // descriptor the feed then waits for, or -1.
  int start_known_jobs() {
    while (!feed_ended_ &&
           next_to_start_ - next_to_report_ < reorder_window) {
      if (!next_known_) {
        switch (feed_.advance()) {
        case job_feed::state::ready:
          next_known_ = true;
          break;
        case job_feed::state::none:
          feed_ended_ = true;
          return -1;
        case job_feed::state::waiting:
          if (int fd = feed_.wait_fd(); fd >= 0)
            return fd;
          continue;
        }
      }
      if (active_.size() >= std::max(1u, limits_.jobs) ||
          !start(next_to_start_))
        return -1; // it starts when a running job has ended
      next_known_ = false;
      ++next_to_start_;
    }
    return -1;
  }

  // Waits until a child writes or ends, the input is readable, or the first
  // deadline passes.
  void wait_for_events(int input) {
    if (active_.empty() && input < 0)
      return;
    std::vector<pollfd> fds;
    int timeout_ms = -1;
    auto now = clock_type::now();
    for (const running_job& j : active_) {
      fds.push_back({j.fd, POLLIN, 0});
      if (j.has_deadline) {
        auto left = std::chrono::ceil<std::chrono::milliseconds>(j.deadline -
                                                                 now);
        int ms = static_cast<int>(std::max<long long>(0, left.count()));
        timeout_ms = timeout_ms < 0 ? ms : std::min(timeout_ms, ms);
      }
    }
    if (input >= 0)
      fds.push_back({input, POLLIN, 0}); // last: read by the feed itself
    int ready = ::poll(fds.data(), fds.size(), timeout_ms);
    if (ready <= 0)
      return; // timeout, or interrupted: the caller looks again
    // Collect the ended jobs first: finishing one changes active_.
    std::vector<std::size_t> ended;
    for (std::size_t k = 0; k < active_.size(); ++k) {
      if (fds[k].revents == 0)
        continue;
      if (!read_some(active_[k]))
        ended.push_back(k);
    }
    for (auto it = ended.rbegin(); it != ended.rend(); ++it)
      end_job(*it, false);
  }

  // Reads what the child wrote; false at the end of its output.
  bool read_some(running_job& j) {
    char buffer[65536];
    ssize_t n;
    do
      n = ::read(j.fd, buffer, sizeof buffer);
    while (n < 0 && errno == EINTR);
    if (n > 0) {
      j.data.append(buffer, static_cast<std::size_t>(n));
      return true;
    }
    return false;
  }

  void stop_late_jobs() {
    auto now = clock_type::now();
    for (std::size_t k = active_.size(); k-- > 0;)
      if (active_[k].has_deadline && now >= active_[k].deadline)
        end_job(k, true);
  }

  // Reaps the k-th active job; killed first when it ran out of time.
  void end_job(std::size_t k, bool late) {
    running_job j = std::move(active_[k]);
    active_.erase(active_.begin() + static_cast<std::ptrdiff_t>(k));
    if (late)
      ::kill(j.pid, SIGKILL);
    ::close(j.fd);
    int status = 0;
    bool reaped = wait_for(j.pid, status) == j.pid;
    job_outcome o;
    sent_reports sent = split_reports(j.data);
    if (late) {
      o.how = ending::timed_out;
      o.interim = std::move(sent.interim);
    } else if (auto report = final_report(sent.final_text)) {
      o.how = ending::reported;
      o.report = std::move(*report);
    } else {
      o.failure = reaped ? describe_death(status)
                         : "the decision's process was lost";
      o.interim = std::move(sent.interim);
    }
    finish(j.index, std::move(o));
  }

  void finish(std::size_t index, job_outcome o) {
    finished_.emplace(index, std::move(o));
    ++finished_count_;
    if (callbacks_.progress)
      callbacks_.progress(finished_count_, active_.size());
  }

  void report_in_order() {
    for (auto it = finished_.find(next_to_report_); it != finished_.end();
         it = finished_.find(next_to_report_)) {
      callbacks_.done(next_to_report_, it->second);
      finished_.erase(it);
      ++next_to_report_;
    }
  }

  const job_feed& feed_;
  bool feed_ended_ = false;
  bool next_known_ = false; // job next_to_start_ is known, not started
  const pool_limits& limits_;
  const pool_callbacks& callbacks_;
  std::vector<running_job> active_;
  std::map<std::size_t, job_outcome> finished_;
  std::size_t next_to_start_ = 0;
  std::size_t next_to_report_ = 0;
  std::size_t finished_count_ = 0;
};

} // namespace

std::string describe_death(int status) {
  if (WIFSIGNALED(status)) {
    int sig = WTERMSIG(status);
    const char* name = ::strsignal(sig);
    std::string what = "signal " + std::to_string(sig) + ", " +
                       (name ? name : "unknown signal");
    if (sig == SIGKILL)
      return "the decision was killed (" + what +
             "), most likely for lack of memory";
    return "the decision crashed (" + what + ")";
  }
  if (WIFEXITED(status))
    return "the decision ended with exit status " +
           std::to_string(WEXITSTATUS(status)) + " and no result";
  return "the decision ended without a result";
}

void run_in_children(std::size_t count, const pool_limits& limits,
                     const pool_callbacks& callbacks) {
  std::size_t known = 0;
  const job_feed feed{[&] {
                        if (known == count)
                          return job_feed::state::none;
                        ++known;
                        return job_feed::state::ready;
                      },
                      [] { return -1; }};
  run_in_children(feed, limits, callbacks);
}

void run_in_children(const job_feed& feed, const pool_limits& limits,
                     const pool_callbacks& callbacks) {
  pool p(feed, limits, callbacks);
  p.run();
}

} // namespace vorn::batch
