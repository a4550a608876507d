#pragma once
// The store of one decision run (vertices, the two graphs, the tables that
// make vertices unique, the name generators, the clock cells) and the
// predicates on formulas that every phase asks.

#include "formula/Formula.hpp"
#include "tableau/Modules.hpp"

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

namespace vorn {

// (positive index, negative index, formula): positive when pos >= 0.
struct nexttime_entry {
  std::int64_t pos;
  std::int64_t neg;
  formula f;
  bool positive() const { return pos >= 0; }
};
using nexttime_list = std::vector<nexttime_entry>;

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

// The prestate table or the state table: one vertex per key. Open
// addressing over the keys' hashes; the sets themselves are looked at only
// when a hash and a size agree.
class vertex_table {
public:
  std::optional<vertex_id> find(const set_key& key) const;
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
  void grow();

  std::vector<slot> slots_;
  std::vector<formula_set> sets_;
  std::vector<vertex_id> ids_;
};

// A prestate or a state; immutable once built.
struct vertex {
  std::string name;
  std::string kind; // "Prestate" or "State"
  formula_set formulae;
  // All move vectors of a state; a prestate has none (null).
  std::shared_ptr<const movec_space> movecs;
  bool inconsistant = false;
  bool eventualities_listed = false; // see eventualities
  nexttime_list lst_nexttime;
  std::int64_t nb_pos_nexttime = -1;
  std::int64_t nb_neg_nexttime = -1;
  // The members that are eventualities, ascending; add_vertex lists them
  // unless the maker already has.
  std::vector<formula> eventualities;
  // The text numbers of the members, ascending; made on first use.
  mutable std::unique_ptr<std::vector<std::uint32_t>> member_texts;

  bool is_state() const { return kind.rfind("State", 0) == 0; }
  movec_code movec_count() const { return movecs ? movecs->count : 0; }
};

namespace Global {

// Every vertex made in the current run, by number; the graphs hold numbers.
extern std::deque<vertex> vertices;
// Their names, in the same order (the graphs sort successors by them).
extern std::vector<std::string> vertex_names;

extern tableau_graph tableau;
extern tableau_graph pretableau;
extern vertex_table prestate_table;
extern vertex_table state_table;

// For each eventuality, the states that held it, in the order recorded.
// Formulas equal in the formula order are one interned node, so the table
// hashes nodes. It also groups the eventualities that print the same.
struct eventuality_table_t {
  struct node_hash {
    std::size_t operator()(formula f) const { return f.id(); }
  };
  std::unordered_map<formula, std::vector<vertex_id>, node_hash> entries;
  std::unordered_map<std::uint32_t, std::vector<formula>> by_text;

  void add(formula f, vertex_id s);
  // Most recent first.
  std::vector<vertex_id> find_all(formula f) const;
  // Every recorded eventuality with the same text as f, in first-added order.
  const std::vector<formula>& same_text(formula f) const;
  void clear() {
    entries.clear();
    by_text.clear();
  }
};
extern eventuality_table_t eventuality_table;

extern double start_time;
extern bool verbatim_mode;

// A counter: with false it counts up and returns the new value (starting at
// n), with true it returns to 0 and returns 0.
std::function<std::int64_t(bool)> counter_since(std::int64_t n);
std::string new_state_name(bool reset);
std::string new_prestate_name(bool reset);

// Adds a vertex record to the run and returns its number.
vertex_id add_vertex(vertex v);
const vertex& vertex_of(vertex_id v);

void copy_tableau_to_pretableau();
// Empties the store. The memory of the emptied run is given back by
// release_retired_store, or by the next clear_all.
void clear_all();
void release_retired_store();

// Processor time (user plus system) of the process, in seconds.
double processor_time();

// The key text of a formula set, as numbers.
set_key key_of(const formula_set& set);
// The same, given the members of the set in ascending order.
set_key key_of(const formula_set& set, std::span<const formula> members);

// Predicates.
agent_set search_agents(formula f);
agent_set search_agents_in_set(const formula_set& set);
bool is_primitive(const agent_set& sigma, formula f);
bool is_inconsistant(const formula_set& set);
int kind_of_eventuality(formula f);
bool is_eventuality(formula f);
move move_of_agent(agent a, const move_vector& mv);
bool is_open(const std::vector<vertex_id>& states);

} // namespace Global
} // namespace vorn
