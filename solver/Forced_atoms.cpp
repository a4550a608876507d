#include "solver/Forced_atoms.hpp"

#include "solver/Sorted_numbers.hpp"

#include <algorithm>
#include <cstdlib>
#include <cstddef>

namespace vorn::solver {
atom_forcing::atom_forcing(const closure& c)
    : c_(c), needed_(c.nodes.size(), 0), literal_(c.propositions, 0),
      memo_pass_(c.nodes.size(), 0), memo_(c.nodes.size(), 0) {}

forced_atoms atom_forcing::of(const std::vector<std::int32_t>& formulas) {
  for (std::int32_t f : formulas)
    need(f);
  for (bool progress = true; progress;) {
    drain();
    progress = false;
    ++pass_;
    std::size_t kept = 0;
    for (std::int32_t id : choices_) {
      if (resolve(id))
        progress = true;
      else
        choices_[kept++] = id;
    }
    choices_.resize(kept);
  }
  // The lists grow in out_, which keeps its room from one formula set to
  // the next; what is found gets copies of their own size (a state keeps
  // them).
  sort_distinct(out_.nexts);
  sort_distinct(out_.pending);
  forced_atoms found;
  found.nexts = out_.nexts;
  found.pending = out_.pending;
  found.decided = choices_.empty() && !clash_;
  if (found.decided) {
    found.literals.reserve(static_cast<std::size_t>(
        std::count_if(reached_.begin(), reached_.end(), [&](std::int32_t id) {
          return at(id).kind == node_kind::literal;
        })));
    for (std::int32_t id : reached_)
      if (at(id).kind == node_kind::literal) {
        const auto number = static_cast<std::int32_t>(at(id).proposition) + 1;
        found.literals.push_back(at(id).positive ? number : -number);
      }
    std::sort(found.literals.begin(), found.literals.end(),
              [](std::int32_t a, std::int32_t b) {
                return std::abs(a) < std::abs(b);
              });
    found.literals.erase(
        std::unique(found.literals.begin(), found.literals.end()),
        found.literals.end());
  }
  clear();
  return found;
}

bool atom_forcing::needed(std::int32_t id) const {
  return needed_[static_cast<std::size_t>(id)] != 0;
}

void atom_forcing::need(std::int32_t id) {
  if (needed(id))
    return;
  needed_[static_cast<std::size_t>(id)] = 1;
  reached_.push_back(id);
  todo_.push_back(id);
}

void atom_forcing::postpone(const node& n) {
  out_.nexts.push_back(n.unfolding);
  out_.pending.push_back(n.eventuality);
}

// Follows every step without a choice; the choices wait in choices_.
void atom_forcing::drain() {
  while (!todo_.empty()) {
    const std::int32_t id = todo_.back();
    todo_.pop_back();
    const node& n = at(id);
    switch (n.kind) {
    case node_kind::truth:
      break;
    case node_kind::falsity:
      clash_ = true;
      break;
    case node_kind::literal: {
      const signed char value = n.positive ? 1 : -1;
      clash_ = clash_ || literal_[n.proposition] == -value;
      literal_[n.proposition] = value;
      break;
    }
    case node_kind::conjunction:
      need(n.first);
      need(n.second);
      break;
    case node_kind::next:
    case node_kind::next_dual:
      out_.nexts.push_back(id);
      break;
    case node_kind::always:
      need(n.first);
      out_.nexts.push_back(n.unfolding);
      break;
    case node_kind::until_dual:
      need(n.second);
      choices_.push_back(id);
      break;
    case node_kind::disjunction:
    case node_kind::until:
    case node_kind::always_dual:
      choices_.push_back(id);
      break;
    }
  }
}

// Whether the node is false / true wherever the literals needed so far
// hold (a true one holds no atoms). The literals stay the same during a
// pass over the choices, so the values of compound nodes are kept for it:
// a conjunction of many literals is asked about by many choices.
bool atom_forcing::excluded(std::int32_t id) {
  const node& n = at(id);
  switch (n.kind) {
  case node_kind::falsity:
    return true;
  case node_kind::literal:
    return literal_[n.proposition] == (n.positive ? -1 : 1);
  case node_kind::conjunction:
  case node_kind::disjunction:
    return compound_value(id) == known_false;
  default:
    return false;
  }
}

bool atom_forcing::entailed(std::int32_t id) {
  const node& n = at(id);
  switch (n.kind) {
  case node_kind::truth:
    return true;
  case node_kind::literal:
    return literal_[n.proposition] == (n.positive ? 1 : -1);
  case node_kind::conjunction:
  case node_kind::disjunction:
    return compound_value(id) == known_true;
  default:
    return false;
  }
}

// A conjunction's or disjunction's value beside the needed literals:
// known_true, known_false or open.
signed char atom_forcing::compound_value(std::int32_t id) {
  const auto at_node = static_cast<std::size_t>(id);
  if (memo_pass_[at_node] == pass_)
    return memo_[at_node];
  const node& n = at(id);
  const bool conjunction = n.kind == node_kind::conjunction;
  signed char value = open;
  if (conjunction ? excluded(n.first) || excluded(n.second)
                  : excluded(n.first) && excluded(n.second))
    value = known_false;
  else if (conjunction ? entailed(n.first) && entailed(n.second)
                       : entailed(n.first) || entailed(n.second))
    value = known_true;
  memo_pass_[at_node] = pass_;
  memo_[at_node] = value;
  return value;
}

// Settles a choice that no longer is one; false while it still is.
bool atom_forcing::resolve(std::int32_t id) {
  const node& n = at(id);
  switch (n.kind) {
  case node_kind::disjunction:
    if (settled(n.first) || settled(n.second))
      return true;
    if (excluded(n.first))
      need(n.second);
    else if (excluded(n.second))
      need(n.first);
    else
      return false;
    return true;
  case node_kind::until:
    if (settled(n.second))
      return true;
    if (!excluded(n.second))
      return false;
    need(n.first);
    postpone(n);
    return true;
  case node_kind::always_dual:
    if (settled(n.first))
      return true;
    if (!excluded(n.first))
      return false;
    postpone(n);
    return true;
  case node_kind::until_dual:
    if (settled(n.first))
      return true;
    if (!excluded(n.first))
      return false;
    out_.nexts.push_back(n.unfolding);
    return true;
  default:
    return true;
  }
}

// A branch that makes a choice no choice: it is needed anyway, or holds
// without atoms.
bool atom_forcing::settled(std::int32_t id) {
  return needed(id) || entailed(id);
}

void atom_forcing::clear() {
  for (std::int32_t id : reached_) {
    needed_[static_cast<std::size_t>(id)] = 0;
    const node& n = at(id);
    if (n.kind == node_kind::literal)
      literal_[n.proposition] = 0;
  }
  reached_.clear();
  choices_.clear();
  clash_ = false;
  out_.nexts.clear();
  out_.pending.clear();
}

} // namespace vorn::solver
