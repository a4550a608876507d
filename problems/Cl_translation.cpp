/*
 * Renders a CL problem as the text of an ATL formula list. Each clause becomes a piece of text
 * that records whether it needs parentheses when put inside another; initial clauses become
 * members of the list and the rest are joined under one <<>>G. Names are rewritten on the way into
 * propositions without capitals or underscores. Agents beyond those of the clauses are brought in
 * by one extra member that mentions them.
 */
#include "problems/Cl_translation.hpp"

#include <algorithm>

namespace vorn::problems {
namespace {

const char* const AND = " /\\ ";
const char* const OR = " \\/ ";

// A piece of formula text; an atomic one (a literal) needs no parentheses.
struct piece {
  std::string text;
  bool atomic = false;
};

std::string wrapped(const piece& p) {
  return p.atomic ? p.text : "(" + p.text + ")";
}

std::string reserved() { return std::string(reserved_proposition); }
// Stands for an empty disjunction, which is false; tautology() stands for an empty conjunction,
// which is true.
piece contradiction() { return {reserved() + AND + "~" + reserved(), false}; }
piece tautology() { return {reserved() + OR + "~" + reserved(), false}; }

piece literal_piece(const cl_literal& l, bool complemented = false) {
  // The inequality acts as an exclusive or: complementing a negated literal makes it positive.
  bool negated = l.negated != complemented;
  return {(negated ? "~" : "") + proposition_of_name(l.name), true};
}

// The pieces joined by op as a balanced tree, so that a long clause or
// problem stays shallow (the decision handles deep formulas poorly).
piece balanced(const std::vector<piece>& parts, std::size_t begin,
               std::size_t end, const char* op) {
  // Needs at least one part, since an empty range would recurse without end; joined() sees to
  // that. Five parts split into 2 and 3, giving depth 3 where a chain has 4.
  if (end - begin == 1)
    return parts[begin];
  std::size_t middle = begin + (end - begin) / 2;
  return {wrapped(balanced(parts, begin, middle, op)) + op +
              wrapped(balanced(parts, middle, end, op)),
          false};
}

piece joined(const std::vector<piece>& parts, const char* op,
             const piece& if_none) {
  return parts.empty() ? if_none : balanced(parts, 0, parts.size(), op);
}

// Taken by value because it is sorted here: 2, 1, 2 gives "<<1,2>>" and no agents give "<<>>".
std::string coalition_text(std::vector<cl_agent> agents) {
  std::sort(agents.begin(), agents.end());
  agents.erase(std::unique(agents.begin(), agents.end()), agents.end());
  std::string text = "<<";
  for (std::size_t i = 0; i < agents.size(); ++i)
    text += (i ? "," : "") + std::to_string(agents[i]);
  return text + ">>";
}

piece clause_piece(const cl_clause& c) {
  std::vector<piece> literals;
  // <A>(l1 | ... | lk) is ~[A](~l1 & ... & ~lk).
  const bool complemented = c.kind == cl_clause_kind::cannot_prevent;
  for (const cl_literal& l : c.literals)
    literals.push_back(literal_piece(l, complemented));
  if (!is_modal(c.kind))
    return joined(literals, OR, contradiction());
  std::vector<piece> condition;
  for (const cl_literal& m : c.condition)
    condition.push_back(literal_piece(m));
  piece body =
      complemented
          ? piece{"~" + coalition_text(c.coalition) + "X " +
                      wrapped(joined(literals, AND, tautology())),
                  false}
          : piece{coalition_text(c.coalition) + "X " +
                      wrapped(joined(literals, OR, contradiction())),
                  false};
  return {wrapped(joined(condition, AND, tautology())) + " -> " + body.text,
          false};
}

} // namespace

// Here z is an escape that takes exactly one more character, so different names stay different:
// "aZ_z" becomes "azzz0z1". The name must consist of letters, digits and "_", as the last branch
// takes whatever is left for a capital.
std::string proposition_of_name(std::string_view name) {
  std::string out;
  out.reserve(name.size() + 2);
  for (char c : name) {
    if ((c >= 'a' && c < 'z') || (c >= '0' && c <= '9')) {
      out += c;
    } else if (c == 'z') {
      out += "z1";
    } else if (c == '_') {
      out += "z0";
    } else { // a capital
      out += 'z';
      out += static_cast<char>(c - 'A' + 'a');
    }
  }
  return out;
}

std::variant<cl_translation, std::string>
translate_cl_problem(const cl_problem& problem, std::size_t agent_count) {
  cl_translation t;
  t.agents = agents_of(problem);
  std::vector<cl_agent> added;
  // The agents are ascending, so back() is the largest and the new numbers are unused: agents 1
  // and 3 with a count of 4 gain 4 and 5. A count already reached adds none.
  cl_agent next = t.agents.empty() ? 1 : t.agents.back() + 1;
  for (std::size_t n = t.agents.size(); n < agent_count; ++n, ++next) {
    if (next > max_cl_agent)
      return "cannot add agents beyond agent " + std::to_string(max_cl_agent);
    added.push_back(next);
    t.agents.push_back(next);
  }

  // The initial clauses and the added agents' conjunct are members of the
  // formula list; every other clause goes under one <<>>G.
  std::vector<std::string> members;
  std::vector<piece> every_state;
  for (const cl_clause& c : problem.clauses) {
    if (c.kind == cl_clause_kind::initial)
      members.push_back(clause_piece(c).text);
    else
      every_state.push_back(clause_piece(c));
  }
  // This member holds in every model, so it constrains nothing and only makes the added agents
  // occur in the formula.
  if (!added.empty())
    members.push_back(coalition_text(added) + "X " + wrapped(tautology()));
  if (!every_state.empty())
    members.push_back("<<>>G " + wrapped(joined(every_state, AND, {})));
  for (std::size_t i = 0; i < members.size(); ++i)
    t.formula += (i ? " ; " : "") + members[i];
  return t;
}

} // namespace vorn::problems
