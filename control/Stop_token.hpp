#pragma once
// The stop token of a decision: std::stop_token where the standard library
// has it. Emscripten's library (the page's build) has none; there a token
// never asks to stop, and the page stops a decision by ending its worker.

#include <version>

#if defined(__cpp_lib_jthread)
#include <stop_token>
namespace vorn {
using stop_token = std::stop_token;
}
#else
namespace vorn {
struct stop_token {
  bool stop_requested() const noexcept { return false; }
  bool stop_possible() const noexcept { return false; }
};
} // namespace vorn
#endif
