#include "elimination/Rule_e3.hpp"

#include "formula/Pretty_printer.hpp"
#include "tableau/Except.hpp"
#include "tableau/Predicates.hpp"

#include <algorithm>
#include <deque>
#include <unordered_set>

namespace vorn::elimination {

formula_set record_eventualities(store& run) {
  formula_set all;
  std::unordered_set<const formula_node*> met;
  run.tableau.for_each_vertex([&](vertex_id v) {
    for (formula f : run.vertex_of(v).eventualities) {
      if (met.insert(f.node()).second)
        all = all.insert(f);
      run.eventualities.add(f, v);
    }
  });
  return all;
}

namespace {

std::uint32_t text_of(formula f) { return pretty_printer::web_text_id(f); }

// Coalitions print their members only, so formulas that differ in the tree
// shape of a coalition share a text, and the vertex made for one serves the
// other: an eventuality is followed up to its text. A state holds f or a
// formula printed as f exactly when one of its members has f's text number.
bool holds_text(const vertex& s, formula f) {
  if (!s.member_texts) {
    s.member_texts = std::make_unique<std::vector<std::uint32_t>>();
    s.formulae.for_each(
        [&](formula g) { s.member_texts->push_back(text_of(g)); });
    std::sort(s.member_texts->begin(), s.member_texts->end());
  }
  return std::binary_search(s.member_texts->begin(), s.member_texts->end(),
                            text_of(f));
}

// Marks on vertex numbers that are reset in constant time between uses.
class vertex_marks {
public:
  void reset(std::size_t size) {
    if (stamps_.size() < size)
      stamps_.resize(size, 0);
    if (++current_ == 0) {
      std::fill(stamps_.begin(), stamps_.end(), 0);
      current_ = 1;
    }
  }
  bool test(vertex_id v) const {
    return v < stamps_.size() && stamps_[v] == current_;
  }
  void set(vertex_id v) { stamps_[v] = current_; }
  void unset(vertex_id v) { stamps_[v] = 0; }

private:
  std::vector<std::uint32_t> stamps_;
  std::uint32_t current_ = 0;
};

const next_time_entry* find_entry(const vertex& s, formula f) {
  for (const auto& e : s.next_time_entries)
    if (e.f == f)
      return &e;
  return nullptr;
}

// Do the vectors by which the entry's coalition enforces ξ (its enforcing
// move vectors) all have a successor on the real list? A positive entry
// (i, Next(B, .)) is enforced by the vectors in which every agent of B plays
// i.
bool positive_entry_realised(const vertex& s, const next_time_entry& e,
                             const stop_check& stop,
                             const std::vector<const label*>& good) {
  const move_vector_space& space = *s.move_vectors;
  std::vector<std::size_t> members;
  for (std::size_t p = 0; p < space.agents.size(); ++p)
    if (e.f.coalition().contains(space.agents[p]))
      members.push_back(p);
  move_vector_code needed = 1;
  for (std::size_t i = members.size(); i < space.agents.size(); ++i)
    needed *= space.radix;
  move_vector_code found = 0;
  for (const label* lab : good)
    for (move_vector_code v : lab->vectors) {
      stop.poll();
      bool enforcing = true;
      for (std::size_t p : members)
        if (space.move_at(v, p) != static_cast<move>(e.positive_index)) {
          enforcing = false;
          break;
        }
      found += enforcing;
    }
  return found == needed;
}

// A negative entry (j, ~Next(A, .)) is enforced by the vectors whose votes
// choose j and in which every agent outside A votes; the coalition realises
// ξ when every assignment of moves to A has such a vector with a successor on
// the real list.
bool negative_entry_realised(const vertex& s, const next_time_entry& e,
                             const stop_check& stop,
                             const std::vector<const label*>& good) {
  const move_vector_space& space = *s.move_vectors;
  const agent_set& coalition = e.f.sub().coalition();
  std::int64_t positive_count = s.positive_next_count,
               negative_count = s.negative_next_count;
  std::vector<bool> in_coalition(space.agents.size());
  move_vector_code assignments = 1;
  for (std::size_t p = 0; p < space.agents.size(); ++p)
    if ((in_coalition[p] = coalition.contains(space.agents[p])))
      assignments *= space.radix;
  std::vector<bool> covered(assignments, false);
  move_vector_code count = 0;
  for (const label* lab : good)
    for (move_vector_code v : lab->vectors) {
      stop.poll();
      std::uint64_t votes = 0;
      move_vector_code alpha = 0;
      bool outside_vote = true;
      for (std::size_t p = 0; p < space.agents.size(); ++p) {
        std::int64_t d = static_cast<std::int64_t>(space.move_at(v, p));
        if (d >= positive_count)
          votes += static_cast<std::uint64_t>(d - positive_count);
        else if (!in_coalition[p])
          outside_vote = false;
        if (in_coalition[p])
          alpha = alpha * space.radix + static_cast<move>(d);
      }
      if (!outside_vote || negative_count <= 0 ||
          static_cast<std::int64_t>(
              votes % static_cast<std::uint64_t>(negative_count)) !=
              e.negative_index)
        continue;
      if (!covered[alpha]) {
        covered[alpha] = true;
        ++count;
      }
    }
  return count == assignments;
}

// Does s realise its own variant(s) of ξ, given which states are on the real
// list? A bypassed vertex is marked real when it leads to a real state.
bool realises(const store& run, vertex_id s, formula xi,
              const vertex_marks& real) {
  const vertex& record = run.vertex_of(s);
  std::vector<const label*> good;
  run.tableau.for_each_added_out_edge(s, [&](const auto& e) {
    if (real.test(e.dest) &&
        std::find(good.begin(), good.end(), e.lab.get()) == good.end())
      good.push_back(e.lab.get());
  });
  if (good.empty())
    return false; // every enforcing set holds at least one vector
  std::uint32_t xi_text = text_of(xi);
  bool variants = xi.factory().formulas_with_text(xi_text) > 1;
  // A variant of ξ prints as ξ, so it is an eventuality of the state too.
  return std::any_of(
      record.eventualities.begin(), record.eventualities.end(),
      [&](formula variant) {
        if (variants ? text_of(variant) != xi_text : variant != xi)
          return false;
        if (variant.is(kind::Until)) {
          const auto* e =
              find_entry(record, formula::next(variant.coalition(), variant));
          return e && e->positive() &&
                 positive_entry_realised(record, *e, run.stop, good);
        }
        const agent_set& a = variant.sub().coalition();
        // The state's move vectors range over all agents of the run, which hold
        // every coalition: the coalition is all of them when the sizes agree.
        if (a.size() == record.move_vectors->agents.size()) {
          const auto* e =
              find_entry(record, formula::next(agent_set(), variant));
          return e && e->positive() &&
                 positive_entry_realised(record, *e, run.stop, good);
        }
        const auto* e =
            find_entry(record, formula::neg(formula::next(a, variant.sub())));
        return e && !e->positive() && negative_entry_realised(record, *e, run.stop, good);
      });
}

// The marks of one search for the states that do not realise an
// eventuality; kept across the eventualities of one application of the rule,
// where resetting them costs nothing.
struct realisation_marks {
  vertex_marks recorded, real, pending;
};

std::vector<vertex_id> states_not_realising(const store& run, formula xi,
                                            realisation_marks& marks) {
  vertex_marks& recorded_mark = marks.recorded;
  vertex_marks& real = marks.real;
  vertex_marks& pending = marks.pending;
  formula goal = awaited(xi);
  recorded_mark.reset(run.vertices.size());
  real.reset(run.vertices.size());
  pending.reset(run.vertices.size());

  // The states recorded under every eventuality with ξ's text, each once.
  std::vector<vertex_id> recorded;
  for (formula f : run.eventualities.same_text(xi)) {
    const auto& states = run.eventualities.entries.at(f);
    for (auto it = states.rbegin(); it != states.rend(); ++it) // most recent
      if (run.tableau.contains(*it) && !recorded_mark.test(*it)) { // first
        recorded_mark.set(*it);
        recorded.push_back(*it);
      }
  }

  // A state joins the real list, and with it every bypassed vertex that
  // leads to it: the recorded states before those are examined again, each
  // bypassed vertex once however many of its successors join.
  auto make_real = [&](vertex_id s, auto&& examine_again) {
    real.set(s);
    for (vertex_id u : run.tableau.sources_of(s)) {
      if (run.tableau.contains(u)) {
        examine_again(u);
      } else if (!real.test(u) && run.tableau.bypassed_leads_to(u, s)) {
        real.set(u);
        for (vertex_id w : run.tableau.sources_of(u))
          if (run.tableau.contains(w))
            examine_again(w);
      }
    }
  };
  auto examine_nothing = [](vertex_id) {};

  std::vector<vertex_id> todo;
  bool any_real = false;
  for (vertex_id s : recorded) {
    if (holds_text(run.vertex_of(s), goal)) {
      make_real(s, examine_nothing);
      any_real = true;
    } else {
      todo.push_back(s);
    }
  }
  if (!any_real)
    return todo;

  // Least fixpoint: a todo state is examined again whenever one of its
  // successors joins the real list.
  std::deque<vertex_id> queue(todo.begin(), todo.end());
  for (vertex_id s : todo)
    pending.set(s);
  auto examine_again = [&](vertex_id p) {
    if (recorded_mark.test(p) && !real.test(p) && !pending.test(p)) {
      pending.set(p);
      queue.push_back(p);
    }
  };
  while (!queue.empty()) {
    run.stop.poll();
    vertex_id s = queue.front();
    queue.pop_front();
    pending.unset(s);
    if (real.test(s) || !realises(run, s, xi, real))
      continue;
    make_real(s, examine_again);
  }
  std::vector<vertex_id> not_realising;
  for (vertex_id s : todo)
    if (!real.test(s))
      not_realising.push_back(s);
  return not_realising;
}

} // namespace

formula awaited(formula xi) {
  switch (eventuality_kind(xi)) {
  case 1:
    return xi.right();
  case 2:
    return formula::neg(xi.sub().sub());
  default:
    throw except::Impossible_case();
  }
}

std::vector<vertex_id> states_not_realising(const store& run, formula xi) {
  realisation_marks marks;
  return states_not_realising(run, xi, marks);
}

void apply_rule_e3(store& run, removal_listener* listener) {
  formula_set eventualities = record_eventualities(run);
  realisation_marks marks;
  eventualities.for_each([&](formula xi) {
    for (vertex_id s : states_not_realising(run, xi, marks)) {
      if (listener)
        listener->removing(run, {.vertex = s,
                                 .cause = removal_cause::unrealised_eventuality,
                                 .eventuality = xi});
      run.tableau.remove_vertex(s);
    }
  });
}

} // namespace vorn::elimination
