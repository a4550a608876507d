/*
 * Answers questions about a specification by deciding formula texts and reading the verdicts, with
 * the questions and answers kept as plain strings. Each text goes through one helper that appends
 * the conjunct naming the declared agents, so the code that builds texts leaves the agents out.
 * Validity, entailment and equivalence decide a negation, for which unsatisfiable is the positive
 * answer. The core and redundancy repeat such decisions with trimmed options and end early when
 * one gives no verdict.
 */
#include "questions/Specification_questions.hpp"

#include "questions/Unsat_core.hpp"

namespace vorn::tools {
namespace {

// A formula that holds everywhere and names every declared agent, so that
// they all count even where no requirement names them.
std::string agents_conjunct(const std::vector<std::string>& agents) {
  // Without agents the text stays as it was; agents a and b give " ; <<a,b>>X T".
  if (agents.empty())
    return "";
  std::string list;
  for (const std::string& a : agents)
    list += (list.empty() ? "" : ",") + a;
  return " ; <<" + list + ">>X T";
}

// Parenthesized so that the negation covers the whole text and not just its first operand.
std::string negated(std::string_view text) {
  return "!(" + std::string(text) + ")";
}

// The answer of a decision whose formula is satisfiable when the answer is
// negative.
answer answer_of(std::string question, std::string name,
                 embed::decision d, const char* positive,
                 const char* negative) {
  // d is moved into the answer here, so the switch reads the outcome from a.decision.
  answer a{std::move(question), std::move(name), "", std::move(d)};
  switch (a.decision.outcome) {
  case embed::verdict::unsatisfiable:
    a.verdict = positive;
    break;
  case embed::verdict::satisfiable:
    a.verdict = negative;
    break;
  // Any other outcome, such as stopped, is neither a yes nor a no and is reported by its own name.
  default:
    a.verdict = embed::verdict_name(a.decision.outcome);
  }
  return a;
}

// The decision of a text with every declared agent named.
embed::decision decide_with_agents(const std::string& text,
                                   const embed::decide_options& options,
                                   const decider& decide) {
  // The conjunct begins with " ; ", so text must already be a complete formula;
  // requirements_text() gives "true" rather than an empty string for that reason.
  return decide(text + agents_conjunct(options.declared_agents), options);
}

// Works on a copy: consistency() and entailment() still decide with the full options.
embed::decide_options verdict_only(embed::decide_options o) {
  o.with_graphs = false;
  o.with_model = false;
  o.with_explanation = false;
  return o;
}

// Whether a decision is unsatisfiable; nullopt, with the reason, when it
// did not end with a verdict.
std::optional<bool> unsatisfiable(const embed::decision& d,
                                  std::string& problem) {
  if (d.outcome == embed::verdict::unsatisfiable)
    return true;
  if (d.outcome == embed::verdict::satisfiable)
    return false;
  // Reached just without a verdict; on the two returns above, problem keeps its earlier value.
  problem = d.outcome == embed::verdict::stopped ? "stopped"
                                                 : d.error_message;
  return std::nullopt;
}

} // namespace

embed::decision decide_plainly(const std::string& text,
                               const embed::decide_options& options) {
  return embed::decide(text, options);
}

// Both fields are overwritten whatever base held. decide_with_agents() later reads declared_agents
// to name the agents in the text.
embed::decide_options question_options(embed::decide_options base,
                                       const std::vector<std::string>& agents) {
  base.syntax = embed::language::extended;
  base.declared_agents = agents;
  return base;
}

// For formula p and agent a this decides "!(p) ; <<a>>X T". The options are used as given, so they
// must already carry the agents.
answer validity(std::string_view formula, const embed::decide_options& options,
               const decider& decide) {
  return answer_of("validity", "",
                   decide_with_agents(negated(formula), options, decide),
                   "valid", "not valid");
}

answer equivalence(std::string_view formula, std::string_view other,
                   const embed::decide_options& options,
                   const decider& decide) {
  // Both sides are parenthesized: p and q give "(p) <-> (q)", which is then negated as a whole.
  const std::string both =
      "(" + std::string(formula) + ") <-> (" + std::string(other) + ")";
  return answer_of("equivalence", "",
                   decide_with_agents(negated(both), options, decide),
                   "equivalent", "not equivalent");
}

// options_ reads spec_.agents, so spec_ must be initialized first. The agents are taken as the
// specification lists them; none are collected from the texts.
specification_questions::specification_questions(
    specification spec, const embed::decide_options& options, decider decide)
    : spec_(std::move(spec)),
      options_(question_options(options, spec_.agents)),
      decide_(std::move(decide)) {}

// Takes the options as a parameter because the core and redundancy pass trimmed ones instead of
// options_.
embed::decision
specification_questions::decide(const std::string& text,
                                const embed::decide_options& options) const {
  return decide_with_agents(text, options, decide_);
}

std::vector<std::size_t> specification_questions::all_requirements() const {
  std::vector<std::size_t> all;
  for (std::size_t i = 0; i < spec_.requirements.size(); ++i)
    all.push_back(i);
  return all;
}

// Indices 0 and 2 of p, q, r give "p ; r".
std::string specification_questions::requirements_text(
    const std::vector<std::size_t>& kept) const {
  std::string text;
  for (std::size_t k : kept)
    text += (text.empty() ? "" : " ; ") + spec_.requirements[k].text;
  return text.empty() ? "true" : text;
}

answer specification_questions::consistency() const {
  embed::decision d =
      decide(requirements_text(all_requirements()), options_);
  // Braces evaluate from left to right, so the outcome is read before d is moved. The requirements
  // are not negated, so the verdict's name is the answer.
  answer a{"consistency", "", embed::verdict_name(d.outcome), std::move(d)};
  return a;
}

answer specification_questions::entailment(
    const specification_entry& property) const {
  // Unsatisfiable means that the requirements leave no way for the property to fail.
  const std::string text = requirements_text(all_requirements()) + " ; " +
                           negated(property.text);
  return answer_of("entailment", property.name,
                   decide(text, options_), "entailed",
                   "not entailed");
}

std::optional<std::vector<std::size_t>>
specification_questions::core(std::string& problem) const {
  // Trimmed once, for the first decision and all the trials after it.
  const embed::decide_options options = verdict_only(options_);
  const std::vector<std::size_t> all = all_requirements();
  std::optional<bool> whole =
      unsatisfiable(decide(requirements_text(all), options),
                    problem);
  // Satisfiable requirements have no core. That case returns the same nullopt as an undecided one
  // but does not write problem.
  if (!whole || !*whole)
    return std::nullopt;
  return deletion_core(
      all.size(),
      [&](const std::vector<std::size_t>& kept, std::string& why) {
        // The indices in kept are the requirements' own, since all holds 0, 1, 2 and so on.
        return unsatisfiable(
            decide(requirements_text(kept), options), why);
      },
      problem);
}

std::optional<std::vector<std::size_t>>
specification_questions::redundant(std::string& problem) const {
  const embed::decide_options options = verdict_only(options_);
  std::vector<std::size_t> found;
  // One decision per requirement, each against all the others. Two equal requirements are both
  // reported, so the list is not a set that can be removed at once.
  for (std::size_t r = 0; r < spec_.requirements.size(); ++r) {
    std::vector<std::size_t> others;
    for (std::size_t k = 0; k < spec_.requirements.size(); ++k)
      if (k != r)
        others.push_back(k);
    const std::string text = requirements_text(others) + " ; " +
                             negated(spec_.requirements[r].text);
    std::optional<bool> entailed =
        unsatisfiable(decide(text, options), problem);
    // Gives up what was found so far: a partial list would look like a full answer.
    if (!entailed)
      return std::nullopt;
    if (*entailed)
      found.push_back(r);
  }
  return found;
}

} // namespace vorn::tools
