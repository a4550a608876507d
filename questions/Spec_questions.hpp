#pragma once
// The questions asked of a spec and of formulas, each answered by
// one decision of a formula built from their texts (in the extended
// language): consistency (the requirements are satisfiable), entailment
// (the requirements with the negated property are not), validity (the
// negated formula is not), equivalence (the negated equivalence is not),
// the core (a minimal unsatisfiable set of requirements) and redundancy
// (the requirements that the others entail). Every question is relative to
// the agents of the spec: those declared, else those that occur.
// A negative answer's decision is satisfiable: with decide_options'
// with_model, its model shows the answer (the property fails at its
// initial state, or one side holds and the other does not), and is
// certified against the formula decided.

#include "embed/Vorn_embed.hpp"
#include "problems/Spec_file.hpp"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vorn::questions {

enum class question { consistency, entailment, validity, equivalence };

// "consistency", "entailment", "validity" or "equivalence".
const char* question_name(question q);

// What a decision's verdict answers: "satisfiable" or "unsatisfiable" for
// consistency; "entailed" or "not entailed"; "valid" or "not valid";
// "equivalent" or "not equivalent"; the verdict's own name when it is
// neither satisfiable nor unsatisfiable.
std::string answer_text(question q, embed::verdict v);

// The agents every question of a spec is relative to: those it
// declares, else those that occur in its requirements and checks, in the
// order first met (so that leaving a requirement out, as the core and
// redundancy do, keeps them all).
std::vector<std::string> agents_of(const problems::spec_file& spec);

// The texts the questions decide; each names the spec's agents
// (spec.agents, or agents) by a conjunct that holds everywhere, so that
// they all count.
std::string consistency_text(const problems::spec_file& spec);
std::string entailment_text(const problems::spec_file& spec,
                            std::string_view property);
std::string satisfiability_text(std::string_view formula,
                                const std::vector<std::string>& agents);
std::string validity_text(std::string_view formula,
                          const std::vector<std::string>& agents);
std::string equivalence_text(std::string_view formula, std::string_view other,
                             const std::vector<std::string>& agents);

struct answer {
  question asked = question::consistency;
  std::string name;         // the property's name (entailment)
  std::string verdict;      // answer_text of the decision's verdict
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

class spec_questions {
public:
  // options: as for question_options (the spec's agents are added).
  spec_questions(problems::spec_file spec,
                          const embed::decide_options& options,
                          decider decide = decide_plainly);

  const problems::spec_file& spec() const { return spec_; }
  answer consistency() const;
  answer entailment(const problems::spec_entry& property) const;
  // The requirements (indices, in order) of a minimal unsatisfiable set;
  // nullopt when the requirements are satisfiable, or when a trial could not
  // be decided (problem says why).
  std::optional<std::vector<std::size_t>> core(std::string& problem) const;
  // The requirements (indices, in order) that the others entail; nullopt
  // when a trial could not be decided (problem says why).
  std::optional<std::vector<std::size_t>> redundant(std::string& problem) const;

private:
  // Whether the kept requirements, with text_after, are unsatisfiable.
  std::optional<bool> unsatisfiable(const std::vector<std::size_t>& kept,
                                    const std::string& text_after,
                                    std::string& problem) const;

  problems::spec_file spec_;
  embed::decide_options options_;
  decider decide_;
};

} // namespace vorn::questions
