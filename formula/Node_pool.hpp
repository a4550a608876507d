#pragma once
// Storage for the nodes of set trees. Tree nodes are made and dropped by the
// million and shared between very many sets of one decision, which runs on
// one thread: a free list of recycled slots is much cheaper than the general
// allocator, and the chunks go back to the system with their pool.

#include <algorithm>
#include <cstddef>
#include <memory>
#include <new>
#include <vector>

namespace vorn {

// Fixed-size slots, handed out from chunks of 1,024 and recycled through a
// free list. Not thread-safe: one pool serves one decision.
class node_pool {
public:
  node_pool(std::size_t slot_bytes, std::size_t slot_alignment)
      : slot_bytes_(round_up(std::max(slot_bytes, sizeof(free_slot)),
                             std::max(slot_alignment, alignof(free_slot)))),
        alignment_(std::max(slot_alignment, alignof(free_slot))) {}
  node_pool(const node_pool&) = delete;
  node_pool& operator=(const node_pool&) = delete;
  ~node_pool() {
    for (void* chunk : chunks_)
      ::operator delete(chunk, std::align_val_t{alignment_});
  }

  void* allocate() {
    if (!free_)
      add_chunk();
    free_slot* s = free_;
    free_ = s->next;
    return s;
  }
  void release(void* p) {
    free_ = new (p) free_slot{free_};
  }

private:
  struct free_slot {
    free_slot* next;
  };
  static constexpr std::size_t slots_per_chunk = 1024;
  static std::size_t round_up(std::size_t n, std::size_t to) {
    return (n + to - 1) / to * to;
  }
  void add_chunk() {
    chunks_.reserve(chunks_.size() + 1);
    auto* chunk = static_cast<unsigned char*>(::operator new(
        slots_per_chunk * slot_bytes_, std::align_val_t{alignment_}));
    chunks_.push_back(chunk);
    for (std::size_t i = slots_per_chunk; i-- > 0;)
      free_ = new (chunk + i * slot_bytes_) free_slot{free_};
  }

  std::size_t slot_bytes_;
  std::size_t alignment_;
  free_slot* free_ = nullptr;
  std::vector<void*> chunks_;
};

// Where the nodes of a set tree live when their elements say nothing about
// it: the general allocator.
struct heap_node_storage {
  template <class T> static void* allocate(const T&, std::size_t bytes) {
    return ::operator new(bytes);
  }
  template <class T> static void release(const T&, void* p) {
    ::operator delete(p);
  }
};

} // namespace vorn
