#pragma once
// Formulas of the scaling families used to measure the decision procedure,
// and random formulas, in the input syntax of vorn.

#include "problems/Cl_problem.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace vorn::problems {

// <<i>>X pi for i = 1..k, then ~<<i>>X qi for i = 1..m (m <= k).
std::string next_fan(long k, long m);
// <<a>>p1 U (<<a>>p2 U (... U q)), agents 1, 2, 3 in turn.
std::string until_chain(long n);
// <<1,2>>G <<2,3>>G ... (p /\ q) /\ <<3>>X ~p.
std::string g_nest(long n);
// (p1 \/ q1) /\ ... /\ (pn \/ qn) /\ <<1>>G(p1 \/ ~q1).
std::string disj_width(long n);
// <<a>>F pi for i = 1..n /\ <<1>>G ~(p1 /\ p2).
std::string eventualities(long n);
// <<1>>X <<1,2>>G <<1,2,3>>F ... p: n modalities, each coalition one agent
// larger, the operators X, G, F in turn.
std::string coalition_nest(long n);
// <<1>>G <<1>>G ... p, n nested G: one state is a model, but the tableau's
// n states hold 1, 2, ..., n next-time formulas (a test of depth).
std::string g_depth(long n);

// CTL in one agent: AX, AG, AF are <<>>X, <<>>G, <<>>F and EX, EG, EF are
// <<1>>X, <<1>>G, <<1>>F.
// An n-bit binary counter from 0 (bits c0..c(n-1)): AG, per bit, "the bit
// flips at every next state when the lower bits are all 1, else it keeps its
// value", and EF of all bits 1. A minimal model has exactly 2^n states.
std::string ctl_counter(long n);
// The same counter with AG ~(all bits 1) instead: unsatisfiable.
std::string ctl_counter_unsat(long n);
// AG AF pi /\ EF EG ~pi for i = 0..n-1: unsatisfiable.
std::string afeg(long n);
// AG EF pi /\ EG AF qi /\ AG ~(pi /\ qi) for i = 0..n-1: satisfiable.
std::string egaf(long n);
// ~f_n with f_0 = p, f_(k+1) = AG (f_k -> EX f_k) -> (f_k -> EG f_k):
// unsatisfiable, and the text grows fourfold with n.
std::string limclos(long n);

struct random_spec {
  std::uint64_t seed = 0;
  long size = 1;   // operators in the formula
  long agents = 3; // coalitions are subsets of 1..agents
  long props = 3;  // propositions p, q, r, ... (p1, p2, ... beyond 11)
};
// The same spec gives the same formula on every machine.
std::string random_formula(const random_spec& spec);

// A named family and the limits of its parameters.
struct family {
  const char* name;
  std::vector<const char*> parameters; // names, in order
  std::vector<long> minimum;           // per parameter
  std::vector<long> maximum;
  std::size_t required;                // the others have defaults
  std::vector<long> defaults;          // for the optional ones, in order
  const char* summary;
};
const std::vector<family>& families();
const family* find_family(const std::string& name);

// Whether the values give a formula of f (next_fan needs M <= K).
bool is_instance(const family& f, const std::vector<long>& values);

// The formula of family f for these values (already within the limits);
// nullopt when the values are outside the family (next_fan with m > k).
std::optional<std::string> generate(const family& f,
                                    const std::vector<long>& values);

// The formula of f as a CL problem: php_cl's own (its formula is the
// problem's translation), cnf3_cl's clause form (satisfiable exactly when
// its formula is), the others converted (cl_problem_of_formula); a message
// when there is none, such as for a formula with G, F or U.
std::variant<cl_problem, std::string>
generate_cl_problem(const family& f, const std::vector<long>& values);

} // namespace vorn::problems
