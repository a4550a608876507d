#pragma once
// The questions asked of a specification and of formulas, each answered by
// one decision of a formula built from their texts (in the extended
// language): consistency (the requirements are satisfiable), entailment
// (the requirements with the negated property are not), validity (the
// negated formula is not), equivalence (the negated equivalence is not),
// the core (a minimal unsatisfiable set of requirements) and redundancy
// (the requirements that the others entail). Every question is relative to
// the agents of the specification: those declared, else those that occur.
// A negative answer's decision is satisfiable: with decide_options'
// with_model, its model shows the answer (the property fails at its
// initial state, or one side holds and the other does not), and is
// certified against the formula decided.

#include "embed/Vorn_embed.hpp"
#include "problems/Specification_file.hpp"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vorn::tools {

struct answer {
  std::string question; // "consistency", "entailment", "validity", "equivalence"
  std::string name;     // the property's name (entailment)
  // "satisfiable" or "unsatisfiable"; "entailed" or "not entailed"; "valid"
  // or "not valid"; "equivalent" or "not equivalent"; else the decision's
  // own verdict ("error", "stopped").
  std::string verdict;
  embed::decision decision; // the decision that answered
};

// How a question's decisions are made: embed::decide, or a caller's own
// way around it (Python waits for it without the GIL).
using decider = std::function<embed::decision(
    const std::string& text, const embed::decide_options& options)>;
embed::decision decide_plainly(const std::string& text,
                               const embed::decide_options& options);

// The options of a question's decision: the extended language over the
// declared agents.
embed::decide_options question_options(embed::decide_options base,
                                       const std::vector<std::string>& agents);

answer validity(std::string_view formula, const embed::decide_options& options,
               const decider& decide = decide_plainly);
answer equivalence(std::string_view formula, std::string_view other,
                   const embed::decide_options& options,
                   const decider& decide = decide_plainly);

class specification_questions {
public:
  // options: as for question_options (the specification's agents are added).
  specification_questions(specification spec,
                          const embed::decide_options& options,
                          decider decide = decide_plainly);

  const specification& spec() const { return spec_; }
  answer consistency() const;
  answer entailment(const specification_entry& property) const;
  // The requirements (indices, in order) of a minimal unsatisfiable set;
  // nullopt when the requirements are satisfiable, or when a trial could not
  // be decided (problem says why).
  std::optional<std::vector<std::size_t>> core(std::string& problem) const;
  // The requirements (indices, in order) that the others entail; nullopt
  // when a trial could not be decided (problem says why).
  std::optional<std::vector<std::size_t>> redundant(std::string& problem) const;

private:
  std::string requirements_text(const std::vector<std::size_t>& kept) const;
  std::vector<std::size_t> all_requirements() const;
  embed::decision decide(const std::string& text,
                         const embed::decide_options& options) const;

  specification spec_;
  embed::decide_options options_;
  decider decide_;
};

} // namespace vorn::tools
