/*
 * Translates a formula set into numbered nodes with negation pushed down to the literals. Agents
 * are collected from the whole input first, because the width of a coalition and the test for the
 * grand coalition depend on their number. The translator then walks each formula with a flag for
 * negation and interns nodes, propositions and coalitions, so equal ones share an index. Fixpoints
 * also get a next-time node that points back to them, which makes the result a graph with cycles.
 */
#include "solver/Closure.hpp"

#include <algorithm>
#include <map>
#include <string>
#include <tuple>
#include <unordered_map>
#include <unordered_set>

namespace vorn::solver {

// Both sets must be built for the same number of agents, because the loop takes its length from
// this one and indexes the other with it.
bool coalition_bits::disjoint_from(const coalition_bits& other) const {
  for (std::size_t i = 0; i < words_.size(); ++i)
    if (words_[i] & other.words_[i])
      return false;
  return true;
}

bool coalition_bits::subset_of(const coalition_bits& other) const {
  // Looks for a member that the other set lacks: 101 against 110 leaves 001, so it is no subset.
  for (std::size_t i = 0; i < words_.size(); ++i)
    if (words_[i] & ~other.words_[i])
      return false;
  return true;
}

bool coalition_bits::empty() const {
  return std::all_of(words_.begin(), words_.end(),
                     [](word w) { return w == 0; });
}

void coalition_bits::unite(const coalition_bits& other) {
  for (std::size_t i = 0; i < words_.size(); ++i)
    words_[i] |= other.words_[i];
}

// Compares with a set of all agents built for the purpose. With no agents at all, the empty
// coalition counts as whole.
bool closure::is_whole(std::uint32_t coalition) const {
  coalition_bits all(agents);
  for (std::size_t a = 0; a < agents; ++a)
    all.add(a);
  return coalitions[coalition] == all;
}

namespace {

using node_key = std::tuple<node_kind, bool, std::uint32_t, std::uint32_t,
                            std::int32_t, std::int32_t>;

struct node_key_hash {
  std::size_t operator()(const node_key& k) const {
    std::size_t h = static_cast<std::size_t>(std::get<0>(k));
    // Multiplying before each addition makes the order of fields matter, so swapped operands
    // normally hash differently; key equality settles collisions.
    auto mix = [&h](std::size_t v) { h = h * 0x9E3779B97F4A7C15ull + v + 1; };
    mix(std::get<1>(k));
    mix(std::get<2>(k));
    mix(std::get<3>(k));
    mix(static_cast<std::size_t>(std::get<4>(k)));
    mix(static_cast<std::size_t>(std::get<5>(k)));
    return h;
  }
};

// Formulas share subformulas, so each is visited once.
void collect_agents(formula f, std::map<agent, std::size_t>& agents,
                    std::unordered_set<const formula_node*>& seen) {
  if (!seen.insert(f.node()).second)
    return;
  switch (f.get_kind()) {
  case kind::Top:
  case kind::Prop:
    return;
  case kind::Neg:
    collect_agents(f.sub(), agents, seen);
    return;
  case kind::And:
  case kind::Or:
    collect_agents(f.left(), agents, seen);
    collect_agents(f.right(), agents, seen);
    return;
  case kind::Next:
  case kind::Always:
    f.coalition().for_each([&](agent a) { agents.emplace(a, 0); });
    collect_agents(f.sub(), agents, seen);
    return;
  case kind::Until:
    f.coalition().for_each([&](agent a) { agents.emplace(a, 0); });
    collect_agents(f.left(), agents, seen);
    collect_agents(f.right(), agents, seen);
    return;
  case kind::Implies:
  case kind::Eventually:
    break; // display-only kinds never reach a formula set
  }
}

class translator {
public:
  explicit translator(closure& out) : out_(out) {}

  void set_agents(std::map<agent, std::size_t>& agents) {
    // Renumbers agents densely in map order: agents 3 and 7 become bits 0 and 1.
    std::size_t next = 0;
    for (auto& [a, index] : agents)
      index = next++;
    agent_index_ = agents;
    out_.agents = agents.size();
    // Needs out_.agents to be set already, as that fixes the width of the bits.
    empty_coalition_ = intern_coalition(coalition_bits(out_.agents));
  }

  std::int32_t convert(formula f, bool negated) {
    // The flag belongs to the key because a formula and its negation become different nodes.
    const auto key = std::make_pair(f.node(), negated);
    if (auto it = converted_.find(key); it != converted_.end())
      return it->second;
    std::int32_t id = convert_fresh(f, negated);
    converted_.emplace(key, id);
    return id;
  }

private:
  std::int32_t convert_fresh(formula f, bool neg) {
    switch (f.get_kind()) {
    case kind::Top:
      return make({neg ? node_kind::falsity : node_kind::truth});
    case kind::Prop: {
      node n{node_kind::literal};
      n.positive = !neg;
      n.proposition = proposition(f.name());
      return make(n);
    }
    case kind::Neg:
      // A negation makes no node and just flips the flag, so ~~p ends at the same literal as p.
      return convert(f.sub(), !neg);
    case kind::And:
    case kind::Or: {
      // De Morgan in one test: a negated And gives true != true, a disjunction, and a negated Or
      // gives false != true, a conjunction. The operands take the same flag.
      const bool conjunctive = f.is(kind::And) != neg;
      node n{conjunctive ? node_kind::conjunction : node_kind::disjunction};
      n.first = convert(f.left(), neg);
      n.second = convert(f.right(), neg);
      return make(n);
    }
    case kind::Next: {
      std::uint32_t c = coalition(f.coalition());
      node n{node_kind::next};
      n.first = convert(f.sub(), neg);
      if (neg) {
        // Over exactly these agents, the grand coalition failing to enforce
        // a formula means that every outcome falsifies it.
        if (out_.is_whole(c))
          c = empty_coalition_;
        else
          n.kind = node_kind::next_dual;
      }
      n.coalition = c;
      return make(n);
    }
    case kind::Always: {
      // The node keeps its coalition even when that is the grand one; make_fixpoint adjusts the
      // next-time step instead.
      node n{neg ? node_kind::always_dual : node_kind::always};
      n.coalition = coalition(f.coalition());
      n.first = convert(f.sub(), neg);
      return make_fixpoint(n);
    }
    case kind::Until: {
      node n{neg ? node_kind::until_dual : node_kind::until};
      n.coalition = coalition(f.coalition());
      n.first = convert(f.left(), neg);
      n.second = convert(f.right(), neg);
      return make_fixpoint(n);
    }
    case kind::Implies:
    case kind::Eventually:
      break;
    }
    return make({node_kind::truth}); // not reached for stored formulas
  }

  // A fixpoint node and the next-time node of its unfolding, which refers
  // back to it: positive fixpoints carry themselves with their coalition,
  // negated ones carry themselves as "the coalition cannot prevent".
  std::int32_t make_fixpoint(const node& n) {
    // The fixpoint is made first because its step must refer to its index.
    std::int32_t id = make(n);
    // An unfolding already set means an equal node was completed earlier; going on would record
    // its eventuality a second time.
    if (out_.nodes[id].unfolding >= 0)
      return id;
    const bool dual =
        n.kind == node_kind::always_dual || n.kind == node_kind::until_dual;
    node step{node_kind::next};
    step.first = id;
    step.coalition = n.coalition;
    if (dual) {
      if (out_.is_whole(n.coalition))
        step.coalition = empty_coalition_;
      else
        step.kind = node_kind::next_dual;
    }
    std::int32_t unfolding = make(step);
    // The node is reached by index again, since make() may have appended to the nodes in between.
    out_.nodes[id].unfolding = unfolding;
    // Just these two kinds promise something that must come about: an until its second operand, a
    // negated always its first, which is already negated. So the negation of "always p" awaits ~p.
    if (n.kind == node_kind::until || n.kind == node_kind::always_dual) {
      out_.nodes[id].eventuality =
          static_cast<std::int32_t>(out_.eventualities.size());
      out_.eventualities.push_back(
          {id, n.kind == node_kind::until ? n.second : n.first});
    }
    return id;
  }

  std::int32_t make(const node& n) {
    // The unfolding and eventuality are left out of the key, so a completed fixpoint is still
    // found by a newly built equal node.
    node_key key{n.kind,     n.positive, n.proposition,
                 n.coalition, n.first,   n.second};
    if (auto it = nodes_.find(key); it != nodes_.end())
      return it->second;
    auto id = static_cast<std::int32_t>(out_.nodes.size());
    out_.nodes.push_back(n);
    nodes_.emplace(key, id);
    return id;
  }

  std::uint32_t proposition(const std::string& name) {
    // The next free number is offered and used just when the name is new, so proposition_names[i]
    // stays the name of proposition i.
    auto [it, fresh] = propositions_.emplace(name, out_.propositions);
    if (fresh) {
      ++out_.propositions;
      out_.proposition_names.push_back(name);
    }
    return static_cast<std::uint32_t>(it->second);
  }

  std::uint32_t coalition(const agent_set& agents) {
    coalition_bits bits(out_.agents);
    // Throws for an agent that was not collected, so set_agents must have run with the agents of
    // the whole input.
    agents.for_each([&](agent a) { bits.add(agent_index_.at(a)); });
    return intern_coalition(bits);
  }

  std::uint32_t intern_coalition(const coalition_bits& bits) {
    for (std::size_t i = 0; i < out_.coalitions.size(); ++i)
      if (out_.coalitions[i] == bits)
        return static_cast<std::uint32_t>(i);
    out_.coalitions.push_back(bits);
    return static_cast<std::uint32_t>(out_.coalitions.size() - 1);
  }

  closure& out_;
  std::map<agent, std::size_t> agent_index_;
  std::uint32_t empty_coalition_ = 0;
  std::map<std::pair<const formula_node*, bool>, std::int32_t> converted_;
  std::unordered_map<node_key, std::int32_t, node_key_hash> nodes_;
  std::unordered_map<std::string, std::size_t> propositions_;
};

} // namespace

closure translate(const formula_set& input) {
  closure out;
  std::map<agent, std::size_t> agents;
  std::unordered_set<const formula_node*> seen;
  // Finishes over all formulas before any is converted: a coalition of agent 1 is the grand one if
  // no other agent occurs, but not once another formula names agent 2.
  input.for_each([&](formula f) { collect_agents(f, agents, seen); });
  translator t(out);
  t.set_agents(agents);
  input.for_each([&](formula f) { out.input.push_back(t.convert(f, false)); });
  // Different formulas can translate to one node, as p and ~~p do, so the input indices are sorted
  // to bring repeats together and let unique drop them.
  std::sort(out.input.begin(), out.input.end());
  out.input.erase(std::unique(out.input.begin(), out.input.end()),
                  out.input.end());
  return out;
}

} // namespace vorn::solver
