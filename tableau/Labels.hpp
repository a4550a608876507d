#pragma once
// Edge labels: sets of move vectors.

#include "tableau/Moves.hpp"

#include <cstdint>
#include <memory>
#include <vector>

namespace vorn {

// A set of move vectors. Every label is built by inserting its vectors in
// ascending order, so its tree shape is a function of its size alone; the
// vectors are kept as a sorted array and the shape is only recomputed when
// two labels of different sizes must be compared as trees.
struct label {
  std::shared_ptr<const move_vector_space> space; // null for the empty label
  std::vector<move_vector_code> vectors;          // ascending
  // Labels made together with the same nonzero number split one state's
  // move vectors: they are pairwise disjoint.
  std::uint64_t partition = 0;

  bool contains(move_vector_code v) const;
};
using label_ptr = std::shared_ptr<const label>;

// A label as an edge holds it: the graph of the edge keeps the label alive,
// so that each of the many edges that share a label is a plain pointer
// (half the size of a shared one, and copied without counting).
class label_ref {
public:
  label_ref() = default;
  label_ref(const label_ptr& owned) : label_(owned.get()) {}
  const label* get() const { return label_; }
  const label& operator*() const { return *label_; }
  const label* operator->() const { return label_; }
  friend bool operator==(label_ref a, label_ref b) {
    return a.label_ == b.label_;
  }

private:
  const label* label_ = nullptr;
};

// The empty label, the default label of an edge.
const label_ptr& empty_label();

// Tree comparison of two labels (shape first, as for every set tree).
int compare_labels(const label& a, const label& b);
// Tree equality of two labels.
bool same_label(label_ref a, label_ref b);

} // namespace vorn
