// The tests run on a thread with the program's large stack: deep formulas are
// parsed, printed and compared recursively, as in the program itself, and a
// sanitizer build needs several times the stack of a plain one.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdio>
#include <pthread.h>

namespace {

constexpr std::size_t test_stack_bytes = std::size_t{1} << 29; // 512 MiB

void* run_all(void* status) {
  *static_cast<int*>(status) = RUN_ALL_TESTS();
  return nullptr;
}

} // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  int status = 1;
  pthread_attr_t attr;
  pthread_t thread;
  if (pthread_attr_init(&attr) != 0 ||
      pthread_attr_setstacksize(&attr, test_stack_bytes) != 0 ||
      pthread_create(&thread, &attr, run_all, &status) != 0) {
    std::fprintf(stderr, "cannot start the test thread\n");
    return 1;
  }
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attr);
  return status;
}
