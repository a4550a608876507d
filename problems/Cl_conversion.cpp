/*
 * Turns the text of a formula list into CL clauses by naming the subformulas that a clause cannot
 * hold directly. Each formula is split at its top-level conjunctions, and each conjunct ends up as
 * an initial clause or, under <<>>G, as global clauses. In the converter, disjuncts and name_of
 * call each other down the formula and append defining clauses to the same problem on the way, so
 * definitions come before the clause that uses them. G, F and U must be ruled out before a
 * conjunct reaches the converter.
 */
#include "problems/Cl_conversion.hpp"

#include "embed/Formula_reader.hpp"

#include <map>
#include <utility>

namespace vorn::problems {
namespace {

bool has_g_f_or_u(formula f) {
  switch (f.get_kind()) {
  case kind::Always:
  case kind::Until:
  case kind::Eventually:
    return true;
  case kind::Neg:
  case kind::Next:
    return has_g_f_or_u(f.sub());
  case kind::And:
  case kind::Or:
  case kind::Implies:
    return has_g_f_or_u(f.left()) || has_g_f_or_u(f.right());
  case kind::Top:
  case kind::Prop:
    break;
  }
  return false;
}

// Splits plain conjunctions only: one hidden under a negation, as in ~(a \/ b), stays whole here
// and is left to the converter's polarity handling.
void split_conjunction(formula f, std::vector<formula>& conjuncts) {
  if (f.is(kind::And)) {
    split_conjunction(f.left(), conjuncts);
    split_conjunction(f.right(), conjuncts);
  } else {
    conjuncts.push_back(f);
  }
}

// Builds the clauses. A subformula f read with polarity `positive` stands
// for f, otherwise for ~f.
class converter {
public:
  cl_problem problem;

  void add_top(const std::vector<cl_literal>& literals, cl_clause_kind kind) {
    problem.clauses.push_back({kind, {}, {}, literals});
  }

  // Literals whose disjunction implies f (or ~f); equivalent to it when
  // every name holds exactly where its subformula does.
  std::vector<cl_literal> disjuncts(formula f, bool positive) {
    std::vector<cl_literal> out;
    collect_disjuncts(f, positive, out);
    return out;
  }

private:
  void collect_disjuncts(formula f, bool positive,
                         std::vector<cl_literal>& out) {
    switch (f.get_kind()) {
    case kind::Prop:
      out.push_back({f.name(), !positive});
      return;
    case kind::Neg:
      collect_disjuncts(f.sub(), !positive, out);
      return;
    case kind::Or:
      // Read negatively, an Or is a conjunction, which does not fit into a disjunction of
      // literals, so it leaves the switch and gets a name.
      if (!positive)
        break;
      collect_disjuncts(f.left(), true, out);
      collect_disjuncts(f.right(), true, out);
      return;
    case kind::And:
      if (positive)
        break;
      collect_disjuncts(f.left(), false, out);
      collect_disjuncts(f.right(), false, out);
      return;
    default:
      break;
    }
    // The polarity is built into the name, so the literal itself is not negated.
    out.push_back({name_of(f, positive), false});
  }

  // A conjunction (And, or Or read negatively) or a next-time formula: a
  // name, defined once per subformula and polarity.
  std::string name_of(formula f, bool positive) {
    auto key = std::pair{f.node(), positive};
    if (auto found = names_.find(key); found != names_.end())
      return found->second;
    std::string name = "d_" + std::to_string(names_.size() + 1);
    names_.emplace(key, name);
    const cl_literal defined{name, false};
    const cl_literal not_defined{name, true};
    if (f.is(kind::Next)) {
      agent_set coalition = f.coalition();
      std::vector<cl_agent> agents = coalition.elements();
      // ~<<A>>X g is <A> ~g.
      problem.clauses.push_back(
          {positive ? cl_clause_kind::can_force
                    : cl_clause_kind::cannot_prevent,
           {defined},
           std::move(agents),
           disjuncts(f.sub(), positive)});
      return name;
    }
    std::vector<std::pair<formula, bool>> parts;
    collect_conjuncts(f, positive, parts);
    // One clause per conjunct, since ~d | (a & b) is ~d | a and ~d | b. They are global because
    // the name may be used in any state, also below X.
    for (auto [part, part_positive] : parts) {
      std::vector<cl_literal> clause{not_defined};
      for (cl_literal& l : disjuncts(part, part_positive))
        clause.push_back(std::move(l));
      problem.clauses.push_back({cl_clause_kind::global, {}, {}, clause});
    }
    return name;
  }

  // The conjuncts of f (or ~f), each with its polarity.
  void collect_conjuncts(formula f, bool positive,
                         std::vector<std::pair<formula, bool>>& out) {
    // For example, ~(a \/ ~b) gives (a, false) and (b, true).
    if ((f.is(kind::And) && positive) || (f.is(kind::Or) && !positive)) {
      collect_conjuncts(f.left(), positive, out);
      collect_conjuncts(f.right(), positive, out);
    } else if (f.is(kind::Neg)) {
      collect_conjuncts(f.sub(), !positive, out);
    } else {
      out.push_back({f, positive});
    }
  }

  std::map<std::pair<const formula_node*, bool>, std::string> names_;
};

} // namespace

std::variant<cl_problem, std::string>
cl_problem_of_formula(std::string_view formula_text) {
  formula_factory formulas;
  auto read = embed::read_formulas(formula_text, formulas);
  if (auto* f = std::get_if<embed::reading_failure>(&read))
    return "the formula cannot be read: " + embed::failure_description(*f);
  const formula_set set = std::get<formula_set>(read);
  std::vector<formula> conjuncts;
  set.for_each([&](formula f) { split_conjunction(f, conjuncts); });

  converter c;
  for (formula f : conjuncts) {
    const bool every_state =
        f.is(kind::Always) && f.coalition().elements().empty();
    // With the outer <<>>G dropped first, the check sees just the operators inside it; <<1>>G
    // keeps its G and is refused.
    formula body = every_state ? f.sub() : f;
    if (has_g_f_or_u(body))
      return std::string("not a coalition-logic formula: it uses G, F or U "
                         "(other than <<>>G around a whole conjunct)");
    if (!every_state) {
      c.add_top(c.disjuncts(body, true), cl_clause_kind::initial);
      continue;
    }
    std::vector<formula> parts;
    split_conjunction(body, parts);
    for (formula part : parts)
      c.add_top(c.disjuncts(part, true), cl_clause_kind::global);
  }
  return std::move(c.problem);
}

} // namespace vorn::problems
