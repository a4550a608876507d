/*
 * Grows a graph in which prestates and states alternate, starting from one input set, then runs
 * the elimination steps and answers from the states the initial prestate led to. A vertex is
 * looked up by its formula set in prestate_table or state_table before it is made, so a set that
 * comes back gets a new edge and no second vertex. The tables and both graphs are shared through
 * Global, and the construction must finish before the elimination starts.
 */
#include "construction/Vertex_state.hpp"

#include "construction/Construction.hpp"
#include "driver/Vorn.hpp"
#include "elimination/Elimination.hpp"

#include <map>

namespace vorn::Vertex_state {

using namespace Global;

std::pair<vertex_id, bool> get_or_create_prestate(const formula_set& F) {
  set_key key = key_of(F);
  // The lookup comes first, so a name is drawn and a vertex added only for a set not met before.
  if (auto found = prestate_table.find(key))
    return {*found, false};
  vertex p;
  p.inconsistant = is_inconsistant(F);
  p.name = new_prestate_name(false);
  p.kind = "Prestate";
  p.formulae = F;
  vertex_id id = add_vertex(std::move(p));
  prestate_table.emplace(std::move(key), id);
  return {id, true};
}

namespace {
// States with the same number of moves share one description of their move
// vectors.
std::shared_ptr<const movec_space> shared_movecs(const agent_set& sigma,
                                                 move n) {
  static agent_set agents;
  static std::map<move, std::shared_ptr<const movec_space>> by_moves;
  // The cache holds for one agent set at a time. Another set empties it, because the vectors
  // depend on sigma as well as on n; descriptions already handed out live on through their shared
  // pointers.
  if (agents.root() != sigma.root()) {
    agents = sigma;
    by_moves.clear();
  }
  // The first request for n inserts a null pointer, which the test below fills through the
  // reference.
  auto& space = by_moves[n];
  if (!space)
    space = std::make_shared<const movec_space>(
        Construction::create_ens_movec(sigma, n));
  return space;
}
} // namespace

namespace {
// What a state made of a set needs from the set's members; worked out when
// the members are at hand.
struct state_facts {
  set_key key;
  nexttime_list lst_nexttime;
  std::vector<formula> eventualities;
  bool inconsistant = false;
};

state_facts facts_of(const formula_set& F, std::span<const formula> members,
                     const agent_set& sigma) {
  state_facts facts{key_of(F, members),
                    Construction::create_lst_nexttime(members, sigma),
                    {},
                    is_inconsistant(F)};
  for (formula f : members)
    if (is_eventuality(f))
      facts.eventualities.push_back(f);
  return facts;
}

std::pair<vertex_id, bool> get_or_create_state(state_facts facts,
                                               const agent_set& sigma) {
  if (auto found = state_table.find(facts.key))
    return {*found, false};
  // F refers into facts.key, so the key may be moved away only after the last use of F, at the
  // table entry below.
  const formula_set& F = facts.key.set;
  vertex s;
  s.eventualities = std::move(facts.eventualities);
  s.eventualities_listed = true;
  s.lst_nexttime = std::move(facts.lst_nexttime);
  auto [n, m, l] = Construction::get_nb_nextime(s.lst_nexttime);
  if (n == 0) {
    // With no next-time entry the state gets one over all of sigma, and one move per agent. The
    // table key stays the set without t, so the same F finds this state again.
    formula t = formula::next(sigma, formula::top());
    s.formulae = F.insert(t);
    s.lst_nexttime = {{0, -1, t}};
    s.movecs = shared_movecs(sigma, 1);
    s.nb_pos_nexttime = 1;
    s.nb_neg_nexttime = l;
  } else {
    s.formulae = F;
    s.movecs = shared_movecs(sigma, static_cast<move>(n));
    s.nb_pos_nexttime = m;
    s.nb_neg_nexttime = l;
  }
  s.inconsistant = facts.inconsistant;
  s.kind = "State";
  s.name = new_state_name(false);
  vertex_id id = add_vertex(std::move(s));
  state_table.emplace(std::move(facts.key), id);
  return {id, true};
}
} // namespace

std::pair<vertex_id, bool> get_or_create_state(const formula_set& F,
                                               const agent_set& sigma) {
  return get_or_create_state(facts_of(F, F.elements(), sigma), sigma);
}

std::vector<vertex_id> cons_from_pre(const std::vector<vertex_id>& prestates,
                                     const agent_set& sigma) {
  std::vector<vertex_id> created;
  for (vertex_id p : prestates) {
    // Copy the set: adding vertices may move the vertex records.
    formula_set formulae = vertex_of(p).formulae;
    // The facts of each set are gathered while the decomposition walks it.
    std::vector<state_facts> facts;
    // The callback files the facts under the number k of the set, growing the vector when k is
    // past its end.
    auto expanded = Construction::expand(
        formulae, sigma,
        [&](std::size_t k, const formula_set& F,
            std::span<const formula> members) {
          if (k >= facts.size())
            facts.resize(k + 1);
          facts[k] = facts_of(F, members, sigma);
        });
    for (std::size_t i = 0; i < expanded.sets.size(); ++i) {
      // made[i] gives the number under which set i was filed: if made[0] is 2, the first set takes
      // facts[2]. The facts are moved out, so this relies on made naming no number twice.
      auto [s, fresh] =
          get_or_create_state(std::move(facts[expanded.made[i]]), sigma);
      // The edge is added for a known state too; only the list of created vertices depends on
      // fresh.
      tableau.add_edge(p, s);
      if (fresh)
        created.push_back(s);
    }
  }
  // Reversed: states created as 4, 5, 6 are returned as 6, 5, 4, and the next step expands them in
  // that order.
  return {created.rbegin(), created.rend()};
}

std::vector<vertex_id> cons_from_states(const std::vector<vertex_id>& states,
                                        const agent_set& sigma) {
  std::vector<vertex_id> created;
  for (vertex_id s : states) {
    const vertex& rec = vertex_of(s);
    // An inconsistent state stays in the graph without successors.
    if (rec.inconsistant)
      continue;
    // This call is the last use of rec; the loop below adds vertices, which may move the records.
    auto successors = Construction::get_formulae_pre_state(
        rec.lst_nexttime, rec.movecs, rec.nb_pos_nexttime, rec.nb_neg_nexttime,
        sigma);
    for (const auto& [F, movecs] : successors) {
      auto [p, fresh] = get_or_create_prestate(F);
      tableau.add_edge(s, movecs, p);
      if (fresh)
        created.push_back(p);
    }
  }
  return {created.rbegin(), created.rend()};
}

void construct_state(std::vector<vertex_id> prestates, const agent_set& sigma) {
  while (true) {
    std::vector<vertex_id> states = cons_from_pre(prestates, sigma);
    if (states.empty())
      return;
    // Only newly created vertices are passed on, so a vertex reached again is not expanded again.
    prestates = cons_from_states(states, sigma);
    if (prestates.empty())
      return;
  }
}

bool is_satisfiable(const formula_set& F0, std::ostream& out) {
  vertex p0;
  p0.name = "P0";
  p0.kind = "Prestate";
  p0.formulae = F0;
  vertex_id initial = add_vertex(std::move(p0));
  // P0 is built by hand, so it must be entered here for a successor equal to F0 to lead back to
  // it.
  prestate_table.emplace(key_of(F0), initial);

  agent_set sigma = search_agents_in_set(F0);
  construct_state({initial}, sigma);
  Vorn::print_timed_line(out, "End of construction phase");

  // The copy is taken before any elimination, since the initial prestate's edges are read from it
  // at the end.
  copy_tableau_to_pretableau();
  Elimination::prestate_elimination();
  Vorn::print_timed_line(out, "End of prestate elimination: ");

  Elimination::cycle_elim_E3_E2();

  std::vector<vertex_id> first_states;
  for (const auto& e : pretableau.out_edges(initial))
    first_states.push_back(e.dest);
  return is_open(first_states);
}

} // namespace vorn::Vertex_state
