/*
 * Maps formula sets to vertex numbers through an open-addressed slot array whose entries point
 * into two parallel vectors, one of sets and one of numbers. A key is hashed over its members'
 * text numbers, and the same numbers decide equality, so equal keys hash alike. Lookups and
 * insertion share one linear probe, which needs a non-empty table with a free slot; callers check
 * for the first, and growth before insertion keeps at least half the slots free.
 */
#include "tableau/Vertex_table.hpp"

#include "formula/Pretty_printer.hpp"

namespace vorn {

template <class Equal>
std::size_t vertex_table::probe(const set_key& key, Equal&& equal) const {
  // The mask works as a modulus because the slot count is a power of two: 64, then doubled.
  const std::size_t mask = slots_.size() - 1;
  // Fibonacci hashing spreads the key's hash over the table.
  std::size_t at = static_cast<std::size_t>(
                       (key.hash * 0x9e3779b97f4a7c15ULL) >> 32) & mask;
  for (;; at = (at + 1) & mask) {
    const slot& s = slots_[at];
    if (s.entry == 0)
      return at;
    if (s.hash == key.hash && s.size == key.size && equal(sets_[s.entry - 1]))
      return at;
  }
}

std::size_t vertex_table::probe(const set_key& key) const {
  return probe(key, [&](const formula_set& stored) {
    return formula_set::equal_by(stored, key.set, pretty_printer::web_text_id);
  });
}

std::optional<vertex_id> vertex_table::find(const set_key& key) const {
  if (slots_.empty())
    return std::nullopt;
  const slot& s = slots_[probe(key)];
  if (s.entry == 0)
    return std::nullopt;
  return ids_[s.entry - 1];
}

std::optional<vertex_id>
vertex_table::find(const set_key& key, std::span<const formula> members) const {
  if (slots_.empty())
    return std::nullopt;
  // Hash and size still come from key, so members must be exactly the members of key.set.
  const slot& s = slots_[probe(key, [&](const formula_set& stored) {
    return formula_set::equal_by(stored, members, pretty_printer::web_text_id);
  })];
  if (s.entry == 0)
    return std::nullopt;
  return ids_[s.entry - 1];
}

void vertex_table::emplace(set_key key, vertex_id v) {
  // Growing comes before probing, since it would invalidate the slot reference. With 64 slots, the
  // 33rd entry gives 66 > 64 and doubles the table.
  if (2 * (ids_.size() + 1) > slots_.size())
    grow();
  slot& s = slots_[probe(key)];
  if (s.entry != 0)
    return;
  sets_.push_back(std::move(key.set));
  ids_.push_back(v);
  s = slot{key.hash, static_cast<std::uint32_t>(key.size),
           static_cast<std::uint32_t>(ids_.size())};
}

void vertex_table::grow() {
  std::vector<slot> old = std::move(slots_);
  slots_.assign(old.empty() ? 64 : 2 * old.size(), slot{});
  const std::size_t mask = slots_.size() - 1;
  for (const slot& s : old) {
    if (s.entry == 0)
      continue;
    std::size_t at = static_cast<std::size_t>(
                         (s.hash * 0x9e3779b97f4a7c15ULL) >> 32) & mask;
    // Stored keys are distinct, so the first free slot will do without comparing sets.
    while (slots_[at].entry != 0)
      at = (at + 1) & mask;
    slots_[at] = s;
  }
}

void vertex_table::clear() {
  slots_.clear();
  sets_.clear();
  ids_.clear();
}

bool operator==(const set_key& a, const set_key& b) {
  return a.hash == b.hash && a.size == b.size &&
         formula_set::equal_by(a.set, b.set, pretty_printer::web_text_id);
}

namespace {
// The mixing depends on order, so both key_of overloads must see the members in the same sequence.
void add_to_key(set_key& key, formula f) {
  key.hash = (key.hash ^ pretty_printer::web_text_id(f)) * 1099511628211ULL;
  ++key.size;
}
// Cut to the width of std::size_t where it is 32 bits (WebAssembly).
constexpr auto empty_key_hash = static_cast<std::size_t>(1469598103934665603ULL);
} // namespace

set_key key_of(const formula_set& set) {
  set_key key{set, empty_key_hash, 0};
  set.for_each([&](formula f) { add_to_key(key, f); });
  return key;
}

set_key key_of(const formula_set& set, std::span<const formula> members) {
  set_key key{set, empty_key_hash, 0};
  for (formula f : members)
    add_to_key(key, f);
  return key;
}

} // namespace vorn
