// The vorn program. The decision runs on a thread with a large stack: the
// formula printers and the formula order recurse once per nesting level, and
// the parser accepts formulas nested up to its limit.

#include "driver/Vorn.hpp"

#include <cstdlib>
#include <iostream>
#include <pthread.h>

namespace {

struct invocation {
  int argc;
  char** argv;
  int status;
};

void* run_program(void* arg) {
  auto* call = static_cast<invocation*>(arg);
  call->status =
      vorn::Vorn::run(call->argc, call->argv, std::cin, std::cout, std::cerr);
  return nullptr;
}

constexpr std::size_t decision_stack_bytes = std::size_t{1} << 29; // 512 MiB

} // namespace

int main(int argc, char** argv) {
  std::ios::sync_with_stdio(false);
  invocation call{argc, argv, 0};
  pthread_attr_t attr;
  pthread_t thread;
  // Without a thread of that size (a tight address-space limit), the main
  // stack still serves every formula of moderate depth.
  if (pthread_attr_init(&attr) == 0 &&
      pthread_attr_setstacksize(&attr, decision_stack_bytes) == 0 &&
      pthread_create(&thread, &attr, run_program, &call) == 0) {
    pthread_join(thread, nullptr);
  } else {
    run_program(&call);
  }
  std::cout.flush();
  std::cerr.flush();
  // Everything is written; tearing down a large tableau would only cost time.
  std::_Exit(call.status);
}
