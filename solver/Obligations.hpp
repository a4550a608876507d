#pragma once
// A successor obligation: the formulas (sorted, distinct) that a successor
// must satisfy, and for each one the next-time node of the state that
// demands it. Any state holding those next-time nodes has an obligation
// that contains these formulas.
//
// A state deep in a nesting holds as many obligations as next-time
// formulas, and the explored graph as many as the square of its depth: a
// state keeps its obligations in one list of two flat arrays, not a pair of
// vectors each, which cost two allocations per obligation and several times
// the memory of their contents.

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <span>
#include <utility>
#include <vector>

namespace vorn::solver {

struct obligation {
  std::vector<std::int32_t> formulas;
  std::vector<std::int32_t> demanded_by;
};

// An obligation read in place, in an obligation_list.
struct obligation_ref {
  std::span<const std::int32_t> formulas;
  std::span<const std::int32_t> demanded_by;

  obligation copy() const {
    return {{formulas.begin(), formulas.end()},
            {demanded_by.begin(), demanded_by.end()}};
  }
};

// Obligations in order, each formula stored once beside its demander.
class obligation_list {
public:
  std::size_t size() const { return ends_.size(); }
  bool empty() const { return ends_.empty(); }
  std::size_t formula_count() const { return formulas_.size(); }
  void reserve(std::size_t obligations, std::size_t formulas) {
    ends_.reserve(obligations);
    formulas_.reserve(formulas);
    demanded_by_.reserve(formulas);
  }

  obligation_ref operator[](std::size_t i) const {
    const std::size_t begin = i == 0 ? 0 : ends_[i - 1];
    const std::size_t length = ends_[i] - begin;
    return {std::span(formulas_).subspan(begin, length),
            std::span(demanded_by_).subspan(begin, length)};
  }

  // Appends a formula to the obligation being built; `close` ends it.
  void push(std::int32_t formula, std::int32_t demanded_by) {
    formulas_.push_back(formula);
    demanded_by_.push_back(demanded_by);
  }
  void close() { ends_.push_back(static_cast<std::uint32_t>(formulas_.size())); }
  // The formulas pushed since the last close, and their demanders.
  std::span<const std::int32_t> open_formulas() const {
    return std::span(formulas_).subspan(open_begin());
  }
  std::span<std::int32_t> open_demanders() {
    return std::span(demanded_by_).subspan(open_begin());
  }

  // The one obligation of a list that holds one, its arrays taken whole.
  obligation take_only() && {
    return {std::move(formulas_), std::move(demanded_by_)};
  }
  void append(obligation_ref o) {
    formulas_.insert(formulas_.end(), o.formulas.begin(), o.formulas.end());
    demanded_by_.insert(demanded_by_.end(), o.demanded_by.begin(),
                        o.demanded_by.end());
    close();
  }

  class iterator {
  public:
    using iterator_category = std::input_iterator_tag;
    using value_type = obligation_ref;
    using reference = obligation_ref;
    using pointer = void;
    using difference_type = std::ptrdiff_t;
    iterator(const obligation_list& list, std::size_t at)
        : list_(&list), at_(at) {}
    obligation_ref operator*() const { return (*list_)[at_]; }
    iterator& operator++() {
      ++at_;
      return *this;
    }
    iterator operator++(int) {
      iterator before = *this;
      ++at_;
      return before;
    }
    bool operator==(const iterator& other) const { return at_ == other.at_; }

  private:
    const obligation_list* list_;
    std::size_t at_;
  };
  iterator begin() const { return {*this, 0}; }
  iterator end() const { return {*this, size()}; }

private:
  std::size_t open_begin() const { return ends_.empty() ? 0 : ends_.back(); }

  std::vector<std::int32_t> formulas_;
  std::vector<std::int32_t> demanded_by_;
  // Where each obligation ends in both arrays: 32 bits, for a state's
  // obligations fit in memory only far below four billion formulas.
  std::vector<std::uint32_t> ends_;
};

} // namespace vorn::solver
