#pragma once
// Stopping a decision on request: by a stop token, a polled callback or a
// deadline. The engines poll often; a poll looks at the request itself only
// every so many calls, so that polling in inner loops costs almost nothing,
// and a stopped decision ends by the exception below, never with a verdict.

#include "control/Stop_token.hpp"

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>

namespace vorn {

struct Decision_stopped : std::runtime_error {
  Decision_stopped() : std::runtime_error("the decision was stopped") {}
};

class stop_check {
public:
  using clock = std::chrono::steady_clock;

  stop_check() = default; // never stops
  stop_check(stop_token token, std::function<bool()> should_stop,
             std::optional<clock::time_point> deadline)
      : token_(std::move(token)), should_stop_(std::move(should_stop)),
        deadline_(deadline),
        active_(token_.stop_possible() || should_stop_ || deadline_) {}

  // Throws Decision_stopped when a stop was asked for; looks only every
  // polls_per_look calls.
  void poll() const {
    if (active_ && ++polls_ % polls_per_look == 0 && requested())
      throw Decision_stopped();
  }
  // Throws Decision_stopped when a stop was asked for, looking now.
  void check() const {
    if (active_ && requested())
      throw Decision_stopped();
  }
  // Whether a stop was asked for, looking now (for callbacks that must not
  // throw, such as a SAT solver's terminator).
  bool requested() const {
    if (!active_)
      return false;
    return token_.stop_requested() || (should_stop_ && should_stop_()) ||
           (deadline_ && clock::now() >= *deadline_);
  }

private:
  // A look costs a clock read, a poll an increment: a few hundred polls of
  // the engines' inner loops take well under a millisecond.
  static constexpr std::uint32_t polls_per_look = 32;

  stop_token token_;
  std::function<bool()> should_stop_;
  std::optional<clock::time_point> deadline_;
  bool active_ = false;
  mutable std::uint32_t polls_ = 0;
};

} // namespace vorn
