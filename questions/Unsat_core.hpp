#pragma once
// The conflicting part of an unsatisfiable formula text: a minimal set of its
// top-level conjuncts (the ";"-separated formulas, each cut at the "/\" of
// its top) that is still unsatisfiable, found by deletion.

#include "embed/Vorn_embed.hpp"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vorn::questions {

// Where a conjunct is written: 1-based byte columns, both ends included
// (`cut -c FIRST-LAST` prints it).
struct column_span {
  std::size_t first = 0;
  std::size_t last = 0;
  bool operator==(const column_span&) const = default;
};

// The written text of a span, or "" when it lies outside the text.
std::string_view text_of(std::string_view text, column_span span);

struct core_search {
  // The core's conjuncts in input order; nullopt when there is none (a text
  // of one conjunct) or when the search stopped.
  std::optional<std::vector<column_span>> core;
  double seconds = 0; // processor time of the search
  // Why the search stopped: a trial ended in an error (out of memory).
  std::string problem;
  // The search was stopped by the options' stop request or deadline.
  bool stopped = false;
};

// Whether the conjuncts kept (indices in input order) are unsatisfiable;
// nullopt, with a reason, when that could not be decided.
using unsat_trial =
    std::function<std::optional<bool>(const std::vector<std::size_t>& kept,
                                      std::string& problem)>;

// Deletion: each of the count conjuncts, in input order, is left out when the
// ones left are still unsatisfiable (all count of them are taken to be). The
// result is minimal: leaving out any one of it makes it satisfiable. nullopt
// when a trial could not be decided (problem says why).
std::optional<std::vector<std::size_t>>
deletion_core(std::size_t count, const unsat_trial& trial,
              std::string& problem);

// The engine a core search should use: the fast one when the build has it,
// else the exact one.
embed::engine core_engine();

// The core of a text already found unsatisfiable. Each trial decides the
// kept conjuncts, written as a ";" list of their texts, with `options` (its
// engine; no graphs, no model). Never throws.
core_search find_core(std::string_view text,
                      const embed::decide_options& options);

} // namespace vorn::questions
