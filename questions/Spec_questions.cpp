/*
 * Builds one formula text per question from a spec or from single formulas, hands it to a decider
 * and turns the verdict into an answer. Validity, entailment and equivalence negate what is asked,
 * so unsatisfiable means yes; consistency decides the requirements as they stand. The constructor
 * settles the agents first and copies them into the options, and the texts then name those agents
 * at their end. The core and redundancy run many trials through one three-valued test and give up
 * at the first trial without a verdict.
 */
#include "questions/Spec_questions.hpp"

#include "formula/Parser_formula.hpp"
#include "questions/Unsat_core.hpp"

namespace vorn::questions {
namespace {

// A formula that holds everywhere and names every declared agent, so that
// they all count even where no requirement names them.
std::string agents_conjunct(const std::vector<std::string>& agents) {
  // No agents must add nothing, not even the separator. For agents a and b the result is " ;
  // <<a,b>>X T", ready to append to a formula.
  if (agents.empty())
    return "";
  std::string list;
  for (const std::string& a : agents)
    list += (list.empty() ? "" : ",") + a;
  return " ; <<" + list + ">>X T";
}

// The parentheses keep the negation over the whole text, whatever operators it holds.
std::string negated(std::string_view text) {
  return "!(" + std::string(text) + ")";
}

// The kept requirements as one ";" list ("true" for none).
std::string requirements_text(const problems::spec_file& spec,
                              const std::vector<std::size_t>& kept) {
  std::string text;
  for (std::size_t k : kept)
    text += (text.empty() ? "" : " ; ") + spec.requirements[k].text;
  // Callers append " ; ..." to this, so an empty list still has to be a formula. With a single
  // requirement r, redundant() thus decides "true ; !(r)".
  return text.empty() ? "true" : text;
}

std::vector<std::size_t> all_requirements(const problems::spec_file& spec) {
  std::vector<std::size_t> all;
  for (std::size_t i = 0; i < spec.requirements.size(); ++i)
    all.push_back(i);
  return all;
}

// The trials of the core and of redundancy read just the outcome and the error message. The
// options come by value, so the stored ones keep what the caller asked for.
embed::decide_options verdict_only(embed::decide_options o) {
  o.with_graphs = false;
  o.with_model = false;
  o.with_explanation = false;
  return o;
}

// The spec with the agents its questions range over.
problems::spec_file with_its_agents(problems::spec_file spec) {
  spec.agents = agents_of(spec);
  return spec;
}

answer answer_of(question q, std::string name, embed::decision d) {
  // Taken before d is moved into the answer.
  std::string verdict = answer_text(q, d.outcome);
  return {q, std::move(name), std::move(verdict), std::move(d)};
}

} // namespace

std::vector<std::string> agents_of(const problems::spec_file& spec) {
  // A declared list is final: an agent that occurs in an entry without being declared is not
  // added.
  if (!spec.agents.empty())
    return spec.agents;
  formula_factory formulas;
  // One table for all entries, so that the names gather from parse to parse.
  agent_names met;
  for (const auto* entries : {&spec.requirements, &spec.checks})
    for (const problems::spec_entry& e : *entries) {
      try {
        // Parsed for the names it leaves in met; the formula itself is dropped.
        parser_formula::parse(e.text, formulas, {met, agent_set{}});
      } catch (const std::exception&) {
        // An entry that does not read is told when it is decided.
      }
    }
  std::vector<std::string> agents;
  met.all().for_each([&](agent a) { agents.push_back(met.text_of(a)); });
  return agents;
}

const char* question_name(question q) {
  switch (q) {
  case question::consistency:
    return "consistency";
  case question::entailment:
    return "entailment";
  case question::validity:
    return "validity";
  case question::equivalence:
    break;
  }
  return "equivalence";
}

std::string answer_text(question q, embed::verdict v) {
  // A stopped or failed decision answers nothing, so it keeps its own name. Below, the verdict is
  // one of the two real ones.
  if (v != embed::verdict::satisfiable && v != embed::verdict::unsatisfiable)
    return embed::verdict_name(v);
  // The decided text holds the negation: for the validity of p it is "!(p)", so a satisfiable
  // verdict gives "not valid".
  const bool holds = v == embed::verdict::unsatisfiable;
  switch (q) {
  // Consistency is decided without a negation, so here the verdict itself is the answer.
  case question::consistency:
    return embed::verdict_name(v);
  case question::entailment:
    return holds ? "entailed" : "not entailed";
  case question::validity:
    return holds ? "valid" : "not valid";
  case question::equivalence:
    break;
  }
  return holds ? "equivalent" : "not equivalent";
}

// Requirements p and q with agent a give "p ; q ; <<a>>X T".
std::string consistency_text(const problems::spec_file& spec) {
  return requirements_text(spec, all_requirements(spec)) +
         agents_conjunct(spec.agents);
}

// Requirements p and q, property r and agent a give "p ; q ; !(r) ; <<a>>X T". Contradictory
// requirements therefore entail every property.
std::string entailment_text(const problems::spec_file& spec,
                            std::string_view property) {
  return requirements_text(spec, all_requirements(spec)) + " ; " +
         negated(property) + agents_conjunct(spec.agents);
}

std::string satisfiability_text(std::string_view formula,
                                const std::vector<std::string>& agents) {
  return std::string(formula) + agents_conjunct(agents);
}

std::string validity_text(std::string_view formula,
                          const std::vector<std::string>& agents) {
  return negated(formula) + agents_conjunct(agents);
}

std::string equivalence_text(std::string_view formula, std::string_view other,
                             const std::vector<std::string>& agents) {
  // Each side has its own parentheses, so that its operators cannot regroup around the "<->".
  const std::string both =
      "(" + std::string(formula) + ") <-> (" + std::string(other) + ")";
  return negated(both) + agents_conjunct(agents);
}

embed::decision decide_plainly(const std::string& text,
                               const embed::decide_options& options) {
  return embed::decide(text, options);
}

// Overwrites the syntax and the agents; the other settings of base, such as its deadline and stop
// token, stay.
embed::decide_options question_options(embed::decide_options base,
                                       const std::vector<std::string>& agents) {
  base.syntax = embed::language::extended;
  base.declared_agents = agents;
  return base;
}

// Takes the agents from options.declared_agents and passes options on unchanged, so the caller
// prepares them with question_options() first.
answer validity(std::string_view formula, const embed::decide_options& options,
                const decider& decide) {
  return answer_of(
      question::validity, "",
      decide(validity_text(formula, options.declared_agents), options));
}

answer equivalence(std::string_view formula, std::string_view other,
                   const embed::decide_options& options,
                   const decider& decide) {
  return answer_of(
      question::equivalence, "",
      decide(equivalence_text(formula, other, options.declared_agents),
             options));
}

// The members are initialized in the order the class declares them: spec_ has to come before
// options_, which reads the agents just settled in it.
spec_questions::spec_questions(
    problems::spec_file spec, const embed::decide_options& options,
    decider decide)
    : spec_(with_its_agents(std::move(spec))),
      options_(question_options(options, spec_.agents)),
      decide_(std::move(decide)) {}

answer spec_questions::consistency() const {
  return answer_of(question::consistency, "",
                   decide_(consistency_text(spec_), options_));
}

answer
spec_questions::entailment(const problems::spec_entry& property) const {
  return answer_of(question::entailment, property.name,
                   decide_(entailment_text(spec_, property.text), options_));
}

std::optional<bool>
spec_questions::unsatisfiable(const std::vector<std::size_t>& kept,
                                       const std::string& text_after,
                                       std::string& problem) const {
  // text_after is glued on as it is, so it is either empty or brings its own leading " ; ".
  const embed::decision d =
      decide_(requirements_text(spec_, kept) + text_after +
                  agents_conjunct(spec_.agents),
              verdict_only(options_));
  if (d.outcome == embed::verdict::unsatisfiable)
    return true;
  if (d.outcome == embed::verdict::satisfiable)
    return false;
  // Written just when there is no verdict. An error explains itself by its message, another
  // outcome by its name.
  problem = d.outcome == embed::verdict::error ? d.error_message
                                               : embed::verdict_name(d.outcome);
  return std::nullopt;
}

std::optional<std::vector<std::size_t>>
spec_questions::core(std::string& problem) const {
  const std::vector<std::size_t> all = all_requirements(spec_);
  // A core exists only when all requirements together are unsatisfiable. If they are satisfiable,
  // the nullopt leaves problem as the caller passed it.
  std::optional<bool> whole = unsatisfiable(all, "", problem);
  if (!whole || !*whole)
    return std::nullopt;
  return deletion_core(
      all.size(),
      [&](const std::vector<std::size_t>& kept, std::string& why) {
        // deletion_core() works on indices from 0 to all.size() - 1, which are the requirements'
        // own, so its sets need no translation.
        return unsatisfiable(kept, "", why);
      },
      problem);
}

std::optional<std::vector<std::size_t>>
spec_questions::redundant(std::string& problem) const {
  std::vector<std::size_t> found;
  // Each requirement is tried against all the others, including those already found. For p, p, q,
  // where p does not entail q, the result is 0 and 1: each copy is redundant by itself, but
  // dropping both would lose p.
  for (std::size_t r = 0; r < spec_.requirements.size(); ++r) {
    std::vector<std::size_t> others;
    for (std::size_t k = 0; k < spec_.requirements.size(); ++k)
      if (k != r)
        others.push_back(k);
    std::optional<bool> entailed = unsatisfiable(
        others, " ; " + negated(spec_.requirements[r].text), problem);
    // One undecided trial discards the whole result, so a returned list is complete.
    if (!entailed)
      return std::nullopt;
    if (*entailed)
      found.push_back(r);
  }
  return found;
}

} // namespace vorn::questions
