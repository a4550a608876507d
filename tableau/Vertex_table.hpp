#pragma once
// The tables that make prestates and states unique: one vertex per formula
// set.

#include "formula/Formula.hpp"
#include "tableau/Vertex.hpp"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace vorn {

// The key of a formula set in the vertex tables. Two keys are equal when the
// members' texts, in formula order, are equal one by one: member texts hold
// no blank, so that is exactly when the " ; "-joined texts are equal. The key
// keeps the set itself rather than its text.
struct set_key {
  formula_set set;
  std::size_t hash = 0;
  std::size_t size = 0;
  friend bool operator==(const set_key& a, const set_key& b);
};

// The key text of a formula set, as numbers.
set_key key_of(const formula_set& set);
// The same, given the members of the set in ascending order.
set_key key_of(const formula_set& set, std::span<const formula> members);

// The prestate table or the state table: one vertex per key. Open
// addressing over the keys' hashes; the sets themselves are looked at only
// when a hash and a size agree.
class vertex_table {
public:
  std::optional<vertex_id> find(const set_key& key) const;
  // The same for the key of a set whose members, ascending, are at hand:
  // a stored set is then compared with them, not walked beside the key's.
  std::optional<vertex_id> find(const set_key& key,
                                std::span<const formula> members) const;
  // Files v under key, unless the key is there already.
  void emplace(set_key key, vertex_id v);
  std::size_t count(const set_key& key) const { return find(key) ? 1 : 0; }
  std::size_t size() const { return ids_.size(); }
  bool empty() const { return ids_.empty(); }
  void clear();

private:
  struct slot {
    std::uint64_t hash = 0;
    std::uint32_t size = 0;
    std::uint32_t entry = 0; // 1 + index in sets_ and ids_; 0 when free
  };
  // The slot holding key, or the free slot where it would go.
  std::size_t probe(const set_key& key) const;
  template <class Equal>
  std::size_t probe(const set_key& key, Equal&& equal) const;
  void grow();

  std::vector<slot> slots_;
  std::vector<formula_set> sets_;
  std::vector<vertex_id> ids_;
};

} // namespace vorn
