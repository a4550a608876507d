/*
 * Generates CL problems of two families. The pigeonhole problem is written straight into clauses.
 * The random family has two stages: random_3cnf_disjunctions draws modal literals from a seeded
 * generator, and the clause form and the formula text each call it anew, so equal arguments give
 * both the same disjunctions. The order of the draws therefore decides the output: adding,
 * dropping or moving one changes the problems that a seed stands for.
 */
#include "problems/Cl_problem_families.hpp"

#include "problems/Splitmix64.hpp"

#include <array>
#include <utility>

namespace vorn::problems {
namespace {

cl_literal positive(std::string name) { return {std::move(name), false}; }
cl_literal negative(std::string name) { return {std::move(name), true}; }

std::string in_hole(long pigeon, long hole) {
  return "p" + std::to_string(pigeon) + "h" + std::to_string(hole);
}

// Three literals over three distinct propositions of p1 ... p5.
std::vector<cl_literal> random_clause(splitmix64& rng) {
  // A partial shuffle: step k swaps place k with one from k to 4, so a chosen proposition cannot
  // come up again. This relies on rng.below(m) giving a value from 0 to m - 1.
  std::array<int, 5> props{1, 2, 3, 4, 5};
  std::vector<cl_literal> clause;
  for (long k = 0; k < 3; ++k) {
    std::swap(props[static_cast<std::size_t>(k)],
              props[static_cast<std::size_t>(k + rng.below(5 - k))]);
    clause.push_back({"p" + std::to_string(props[static_cast<std::size_t>(k)]),
                      (rng.next() & 1) != 0});
  }
  return clause;
}

// Each agent of {1, 2} joins with even odds.
std::vector<cl_agent> random_coalition(splitmix64& rng) {
  // One draw serves both agents through its two lowest bits: 0 gives {}, 1 gives {1}, 2 gives {2}
  // and 3 gives {1, 2}.
  std::uint64_t bits = rng.next();
  std::vector<cl_agent> coalition;
  if (bits & 1)
    coalition.push_back(1);
  if (bits & 2)
    coalition.push_back(2);
  return coalition;
}

} // namespace

cl_problem pigeonhole_cl(long n) {
  cl_problem p;
  auto add = [&](cl_clause_kind kind, std::vector<cl_literal> condition,
                 std::vector<cl_agent> coalition,
                 std::vector<cl_literal> literals) {
    p.clauses.push_back(
        {kind, std::move(condition), std::move(coalition), std::move(literals)});
  };
  add(cl_clause_kind::initial, {}, {}, {positive("t0")});
  // Pigeon n + 1 has no agent, so its clause is global instead of modal. With n = 0 there is no
  // hole and this is the empty clause.
  std::vector<cl_literal> last_somewhere;
  for (long hole = 1; hole <= n; ++hole)
    last_somewhere.push_back(positive(in_hole(n + 1, hole)));
  add(cl_clause_kind::global, {}, {}, std::move(last_somewhere));
  for (long hole = 1; hole <= n; ++hole)
    for (long a = 1; a <= n + 1; ++a)
      for (long b = a + 1; b <= n + 1; ++b)
        add(cl_clause_kind::global, {}, {},
            {negative(in_hole(a, hole)), negative(in_hole(b, hole))});
  // The coalitions {1} ... {n} are disjoint, so from t0 all agents can act at once: pigeons 1 to n
  // get a hole each, pigeon n + 1 needs one too, and two must share. For n = 2 there are 10
  // clauses: 1 initial, 7 global and 2 modal.
  for (long agent = 1; agent <= n; ++agent) {
    std::vector<cl_literal> somewhere;
    for (long hole = 1; hole <= n; ++hole)
      somewhere.push_back(positive(in_hole(agent, hole)));
    add(cl_clause_kind::can_force, {positive("t0")}, {agent},
        std::move(somewhere));
  }
  return p;
}

std::vector<std::array<modal_literal, 3>>
random_3cnf_disjunctions(std::uint64_t seed, long disjunctions) {
  splitmix64 rng(seed);
  std::vector<std::array<modal_literal, 3>> all;
  for (long d = 0; d < disjunctions; ++d) {
    std::array<modal_literal, 3> disjunction;
    for (modal_literal& m : disjunction) {
      // Separate statements fix the order of the draws: coalition, clause, then sign.
      m.coalition = random_coalition(rng);
      m.clause = random_clause(rng);
      m.negated = (rng.next() & 1) == 0;
    }
    all.push_back(std::move(disjunction));
  }
  return all;
}

cl_problem random_3cnf_cl(std::uint64_t seed, long disjunctions) {
  cl_problem p;
  p.clauses.push_back({cl_clause_kind::initial, {}, {}, {positive("t")}});
  // Runs on across disjunctions, so that names stay unique: m1 to m3, then m4 to m6.
  long named = 0;
  for (const auto& disjunction :
       random_3cnf_disjunctions(seed, disjunctions)) {
    cl_clause any{cl_clause_kind::global, {}, {}, {negative("t")}};
    // Held back so that the disjunction's own clause comes before the definitions of its names.
    std::vector<cl_clause> definitions;
    for (const modal_literal& m : disjunction) {
      const std::string id = std::to_string(++named);
      any.literals.push_back(positive("m" + id));
      if (!m.negated) { // <<A>>X c is [A] c
        definitions.push_back({cl_clause_kind::can_force,
                               {positive("m" + id)},
                               m.coalition,
                               m.clause});
        continue;
      }
      // ~<<A>>X c is <A> ~c, and ~c a conjunction: named ci.
      definitions.push_back({cl_clause_kind::cannot_prevent,
                             {positive("m" + id)},
                             m.coalition,
                             {positive("c" + id)}});
      // Copied because the sign is flipped. If literal 3 is ~<<1>>X (p1 \/ ~p2 \/ p3), the clauses
      // are m3 -> <1> c3, ~c3 | ~p1, ~c3 | p2 and ~c3 | ~p3.
      for (cl_literal l : m.clause) {
        l.negated = !l.negated;
        definitions.push_back(
            {cl_clause_kind::global, {}, {}, {negative("c" + id), l}});
      }
    }
    p.clauses.push_back(std::move(any));
    for (cl_clause& c : definitions)
      p.clauses.push_back(std::move(c));
  }
  return p;
}

std::string random_3cnf_formula(std::uint64_t seed, long disjunctions) {
  // With no disjunctions the formula is just "t". Otherwise each adds a member such as " ; t ->
  // (<<1,2>>X (p1 \/ ~p4 \/ p2) \/ ...)".
  std::string text = "t";
  for (const auto& disjunction :
       random_3cnf_disjunctions(seed, disjunctions)) {
    text += " ; t -> (";
    for (std::size_t k = 0; k < disjunction.size(); ++k) {
      const modal_literal& m = disjunction[k];
      text += k ? " \\/ " : "";
      text += m.negated ? "~<<" : "<<";
      for (std::size_t a = 0; a < m.coalition.size(); ++a)
        text += (a ? "," : "") + std::to_string(m.coalition[a]);
      text += ">>X (";
      for (std::size_t i = 0; i < m.clause.size(); ++i)
        text += (i ? " \\/ " : "") +
                std::string(m.clause[i].negated ? "~" : "") +
                m.clause[i].name;
      text += ")";
    }
    text += ")";
  }
  return text;
}

} // namespace vorn::problems
