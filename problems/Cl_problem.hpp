#pragma once
// A coalition-logic (CL) problem in clause form, as CL provers read it:
// initial clauses (they hold in the first state), clauses that hold in every
// state, and modal clauses "m1 & ... & mj -> [A] l1 | ... | lk" (A can force
// the clause at the next step) or "-> <A> l1 | ... | lk" (A cannot prevent
// it: <A>phi is ~[A]~phi), which hold in every state too.

#include <cstdint>
#include <string>
#include <vector>

namespace vorn::problems {

// Agent numbers, as in ATL formulas.
using cl_agent = std::int64_t;
// The largest agent number a formula can hold.
inline constexpr cl_agent max_cl_agent = 4611686018427387903; // 2^62 - 1

struct cl_literal {
  std::string name;
  bool negated = false;
  friend bool operator==(const cl_literal&, const cl_literal&) = default;
};

enum class cl_clause_kind {
  initial,       // (i) l1 | ... | lk
  global,        // l1 | ... | lk
  can_force,     // m1 & ... & mj -> [A] l1 | ... | lk
  cannot_prevent // m1 & ... & mj -> <A> l1 | ... | lk
};

struct cl_clause {
  cl_clause_kind kind = cl_clause_kind::global;
  std::vector<cl_literal> condition; // m1 ... mj of a modal clause
  std::vector<cl_agent> coalition;   // A of a modal clause, as written
  std::vector<cl_literal> literals;  // l1 ... lk; none: the empty clause
  friend bool operator==(const cl_clause&, const cl_clause&) = default;
};

struct cl_problem {
  std::vector<cl_clause> clauses;
  friend bool operator==(const cl_problem&, const cl_problem&) = default;
};

inline bool is_modal(cl_clause_kind k) {
  return k == cl_clause_kind::can_force || k == cl_clause_kind::cannot_prevent;
}

// The distinct agent numbers of the problem, ascending.
std::vector<cl_agent> agents_of(const cl_problem& problem);

} // namespace vorn::problems
