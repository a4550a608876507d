#pragma once
// A job run on a thread with a small stack, to show that what it calls
// needs no deep stack of its caller's.

#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <pthread.h>

namespace vorn::test_support {

// Runs job on a new thread with a stack of `bytes`, and waits for it.
inline void on_small_stack(std::size_t bytes,
                           const std::function<void()>& job) {
  pthread_attr_t attr;
  ASSERT_EQ(pthread_attr_init(&attr), 0);
  ASSERT_EQ(pthread_attr_setstacksize(&attr, bytes), 0);
  pthread_t thread;
  auto entry = [](void* j) -> void* {
    (*static_cast<const std::function<void()>*>(j))();
    return nullptr;
  };
  ASSERT_EQ(pthread_create(&thread, &attr, entry,
                           const_cast<std::function<void()>*>(&job)),
            0);
  pthread_attr_destroy(&attr);
  pthread_join(thread, nullptr);
}

} // namespace vorn::test_support
