/*
 * Keeps the shared store of one run: vertices by number, two graphs over those numbers, hash
 * tables leading from a formula set to its vertex, and a record of which states held which
 * eventuality. key_of builds the key that find and emplace take, and add_vertex yields the number
 * that emplace files. add_vertex has to run before its number enters a graph, because the graphs
 * read the vertex's name. clear_all swaps the containers into a retired store, so the globals are
 * empty at once while the freeing waits. The other functions mostly answer questions about
 * formulas by walking their structure.
 */
#include "tableau/Global.hpp"

#include "formula/Pretty_printer.hpp"
#include "tableau/Except.hpp"

#include <algorithm>
#include <ctime>
#include <memory>
#include <stdexcept>

namespace vorn {

// The slot count must be a nonzero power of two for the mask to work. The scan ends because
// emplace keeps at least half of the slots free, so a free one turns up.
std::size_t vertex_table::probe(const set_key& key) const {
  const std::size_t mask = slots_.size() - 1;
  // Fibonacci hashing spreads the key's hash over the table.
  std::size_t at = static_cast<std::size_t>(
                       (key.hash * 0x9e3779b97f4a7c15ULL) >> 32) & mask;
  for (;; at = (at + 1) & mask) {
    const slot& s = slots_[at];
    if (s.entry == 0)
      return at;
    if (s.hash == key.hash && s.size == key.size &&
        formula_set::equal_by(sets_[s.entry - 1], key.set,
                              Pretty_printer::web_text_id))
      return at;
  }
}

std::optional<vertex_id> vertex_table::find(const set_key& key) const {
  // A table that has never grown has no slots, and the mask in probe would wrap around.
  if (slots_.empty())
    return std::nullopt;
  const slot& s = slots_[probe(key)];
  if (s.entry == 0)
    return std::nullopt;
  return ids_[s.entry - 1];
}

void vertex_table::emplace(set_key key, vertex_id v) {
  // Growing comes before the probe, since it relocates the slots. The table stays at most half
  // full: with 64 slots the 32nd entry gives 2 * 32 = 64 and fits, while the 33rd gives 66 and
  // doubles the table.
  if (2 * (ids_.size() + 1) > slots_.size())
    grow();
  slot& s = slots_[probe(key)];
  if (s.entry != 0)
    return;
  sets_.push_back(std::move(key.set));
  ids_.push_back(v);
  // ids_ already holds v here, so its size is the new index plus one, which leaves 0 to mean free.
  s = slot{key.hash, static_cast<std::uint32_t>(key.size),
           static_cast<std::uint32_t>(ids_.size())};
}

void vertex_table::grow() {
  std::vector<slot> old = std::move(slots_);
  slots_.assign(old.empty() ? 64 : 2 * old.size(), slot{});
  const std::size_t mask = slots_.size() - 1;
  // The stored hashes are enough to place the old entries: their keys are known to differ, so no
  // sets are compared, and the entry numbers carry over unchanged.
  for (const slot& s : old) {
    if (s.entry == 0)
      continue;
    std::size_t at = static_cast<std::size_t>(
                         (s.hash * 0x9e3779b97f4a7c15ULL) >> 32) & mask;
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
         formula_set::equal_by(a.set, b.set, Pretty_printer::web_text_id);
}

namespace Global {

std::deque<vertex> vertices;
std::vector<std::string> vertex_names;
tableau_graph tableau(&vertex_names);
// Nothing is removed from the pre-tableau and no rule runs on it: it needs
// no sources.
tableau_graph pretableau(&vertex_names, false);
vertex_table prestate_table;
vertex_table state_table;
eventuality_table_t eventuality_table;
double start_time = 0.0;
bool verbatim_mode = false;

void eventuality_table_t::add(formula f, vertex_id s) {
  auto& states = entries[f];
  // An empty list means f is new to the table, so f joins its text group once, however many states
  // hold it.
  if (states.empty())
    by_text[Pretty_printer::web_text_id(f)].push_back(f);
  states.push_back(s);
}

const std::vector<formula>& eventuality_table_t::same_text(formula f) const {
  static const std::vector<formula> none;
  auto it = by_text.find(Pretty_printer::web_text_id(f));
  return it == by_text.end() ? none : it->second;
}

std::vector<vertex_id> eventuality_table_t::find_all(formula f) const {
  auto it = entries.find(f);
  if (it == entries.end())
    return {};
  return {it->second.rbegin(), it->second.rend()};
}

std::function<std::int64_t(bool)> counter_since(std::int64_t n) {
  // Copies of the returned function share this cell. Starting at n - 1 makes the first counting
  // call return n; after a reset the next one returns 1, whatever n was.
  auto value = std::make_shared<std::int64_t>(n - 1);
  return [value](bool reset) {
    if (reset)
      *value = 0;
    else
      ++*value;
    return *value;
  };
}

namespace {
std::function<std::int64_t(bool)> state_counter = counter_since(1);
std::function<std::int64_t(bool)> prestate_counter = counter_since(1);
} // namespace

std::string new_state_name(bool reset) {
  return "S" + std::to_string(state_counter(reset));
}
std::string new_prestate_name(bool reset) {
  return "P" + std::to_string(prestate_counter(reset));
}

vertex_id add_vertex(vertex v) {
  if (!v.eventualities_listed) {
    v.formulae.for_each([&](formula f) {
      if (is_eventuality(f))
        v.eventualities.push_back(f);
    });
    v.eventualities_listed = true;
  }
  // The name is copied before v is moved from, and both containers grow together so that one
  // number indexes both.
  vertex_names.push_back(v.name);
  vertices.push_back(std::move(v));
  return static_cast<vertex_id>(vertices.size() - 1);
}

const vertex& vertex_of(vertex_id v) { return vertices[v]; }

void copy_tableau_to_pretableau() {
  tableau.for_each_vertex([](vertex_id v) {
    // Repeats from the unordered walk do no harm, as pretableau drops them when it sorts. Vertices
    // arrive only as ends of edges, so one with no live edge in or out is not copied.
    tableau.for_each_out_edge_unordered(v, [v](const auto& e) {
      pretableau.add_edge(v, e.lab, e.dest);
    });
  });
}

namespace {
// The containers of a finished run, emptied out of the store at once but
// destroyed later: freeing millions of small records is work no answer
// depends on, so it is left to the moment before the next run (and skipped
// when the program ends first).
struct retired_store {
  // The null name table is not read: these graphs only receive contents through swap_contents,
  // which leaves the name pointer and the source setting where they are.
  tableau_graph tableau{nullptr};
  tableau_graph pretableau{nullptr, false};
  vertex_table prestate_table;
  vertex_table state_table;
  eventuality_table_t eventuality_table;
  std::deque<vertex> vertices;
  std::vector<std::string> vertex_names;
};
std::unique_ptr<retired_store> retired;
} // namespace

void release_retired_store() { retired.reset(); }

void clear_all() {
  release_retired_store();
  retired = std::make_unique<retired_store>();
  retired->tableau.swap_contents(tableau);
  retired->pretableau.swap_contents(pretableau);
  std::swap(retired->prestate_table, prestate_table);
  std::swap(retired->state_table, state_table);
  std::swap(retired->eventuality_table, eventuality_table);
  std::swap(retired->vertices, vertices);
  std::swap(retired->vertex_names, vertex_names);
}

double processor_time() {
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

namespace {
void add_to_key(set_key& key, formula f) {
  // The result depends on order, so two equal sets hash alike only if their members come in the
  // same order. Text numbers are used because key equality compares them too.
  key.hash = (key.hash ^ Pretty_printer::web_text_id(f)) * 1099511628211ULL;
  ++key.size;
}
constexpr std::size_t empty_key_hash = 1469598103934665603ULL;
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

agent_set search_agents(formula f) {
  switch (f.get_kind()) {
  case kind::Top:
  case kind::Prop:
    return {};
  case kind::Neg:
    return search_agents(f.sub());
  case kind::Et:
  case kind::Ou:
    return search_agents(f.left()).union_with(search_agents(f.right()));
  case kind::Next:
  case kind::Always:
    return f.coalition().union_with(search_agents(f.sub()));
  case kind::Until:
    return f.coalition()
        .union_with(search_agents(f.left()))
        .union_with(search_agents(f.right()));
  // Meeting either of these kinds anywhere in the walked formula ends in the exception below.
  case kind::Implies:
  case kind::Eventually:
    break;
  }
  throw Except::Impossible_case();
}

agent_set search_agents_in_set(const formula_set& set) {
  agent_set all;
  set.for_each([&](formula f) { all = all.union_with(search_agents(f)); });
  return all;
}

bool is_primitive(const agent_set& sigma, formula f) {
  switch (f.get_kind()) {
  case kind::Top:
  case kind::Prop:
  case kind::Next:
    return true;
  case kind::Neg: {
    formula g = f.sub();
    if (g.is(kind::Prop))
      return true;
    // With sigma {1, 2}, a negated Next over {1} is primitive, but one over {1, 2} is not.
    return g.is(kind::Next) && !agent_set::content_equal(g.coalition(), sigma);
  }
  default:
    return false;
  }
}

// Some f with ~f beside it: looked for from the negation's side, which needs
// no new formula.
bool is_inconsistant(const formula_set& set) {
  return set.exists(
      [&](formula f) { return f.is(kind::Neg) && set.contains(f.sub()); });
}


int kind_of_eventuality(formula f) {
  if (f.is(kind::Until))
    return 1;
  if (f.is(kind::Neg) && f.sub().is(kind::Always))
    return 2;
  return 0;
}

bool is_eventuality(formula f) { return kind_of_eventuality(f) != 0; }

move move_of_agent(agent a, const move_vector& mv) {
  for (const auto& [b, m] : mv)
    if (a == b)
      return m;
  throw std::out_of_range("agent not in move vector");
}

bool is_open(const std::vector<vertex_id>& states) {
  // One state still in the tableau is enough; an empty list is not open.
  for (vertex_id s : states)
    if (tableau.contains(s))
      return true;
  return false;
}

} // namespace Global
} // namespace vorn
