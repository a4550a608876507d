/*
 * Builds formulas as plain text from a family and its parameter values, by joining strings.
 * families() is the table of names and limits, find_family looks up a row, and generate uses the
 * row's name to choose the builder. generate_cl_problem takes the same values but yields clauses:
 * two families build theirs directly, and the others go through generate and a conversion of its
 * text. generate does not check the table's limits, so they must have been applied to the values
 * first.
 */
#include "problems/Formula_generator.hpp"

#include "problems/Cl_conversion.hpp"
#include "problems/Cl_problem_families.hpp"
#include "problems/Cl_translation.hpp"
#include "problems/Splitmix64.hpp"

#include <climits>

namespace vorn::problems {
namespace {

const char* const AND = " /\\ ";
const char* const OR = " \\/ ";

std::string join(const std::vector<std::string>& parts, const char* sep) {
  std::string out;
  for (std::size_t i = 0; i < parts.size(); ++i)
    out += (i ? sep : "") + parts[i];
  return out;
}

std::string coalition(long a) { return "<<" + std::to_string(a) + ">>"; }

// i counts from 0 and must be below props, since it indexes the letters directly. Up to 11
// propositions are named p to z; with 12 the names are p1 to p12.
std::string prop_name(long i, long props) {
  static const char letters[] = "pqrstuvwxyz";
  if (props <= 11)
    return std::string(1, letters[i]);
  return "p" + std::to_string(i + 1);
}

class random_builder {
public:
  explicit random_builder(const random_spec& spec)
      : spec_(spec), rng_(spec.seed) {}

  // A formula with exactly `budget` operators.
  std::string build(long budget) {
    // Each operator chosen below uses one unit of the budget and its operands share the rest, so
    // the recursion ends here with a bare proposition.
    if (budget <= 0)
      return prop_name(rng_.below(spec_.props), spec_.props);
    switch (rng_.below(8)) {
    case 0:
      return "~" + wrap(build(budget - 1));
    case 1:
      return coalition_text() + "X " + wrap(build(budget - 1));
    case 2:
      return coalition_text() + "G " + wrap(build(budget - 1));
    case 3:
      return coalition_text() + "F " + wrap(build(budget - 1));
    default:
      break;
    }
    // The null entry stands for until, whose coalition goes in front of the left operand, so it
    // cannot be written as an infix string like the others.
    const char* ops[] = {AND, OR, " -> ", nullptr};
    long op = rng_.below(4);
    // left is 0 to budget - 1 and the right side gets what remains after this operator: with
    // budget 5 and left 1 the right gets 3, and 1 + 1 + 3 = 5.
    long left = rng_.below(budget);
    std::string lhs = build(left);
    std::string rhs = build(budget - 1 - left);
    if (ops[op] == nullptr)
      return coalition_text() + "(" + lhs + ") U (" + rhs + ")";
    return wrap(lhs) + ops[op] + wrap(rhs);
  }

private:
  // Each agent joins with even odds.
  std::string coalition_text() {
    std::vector<std::string> members;
    for (long a = 1; a <= spec_.agents; ++a)
      if (rng_.next() & 1)
        members.push_back(std::to_string(a));
    return "<<" + join(members, ",") + ">>";
  }
  // Anything but a proposition is parenthesised.
  static std::string wrap(const std::string& f) {
    // A proposition holds only lowercase letters and digits, so any other character shows that f
    // has an operator and needs parentheses as an operand.
    bool plain = f.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789") ==
                 std::string::npos;
    return plain ? f : "(" + f + ")";
  }

  random_spec spec_;
  splitmix64 rng_;
};

constexpr long max_size = 100000;

} // namespace

std::string next_fan(long k, long m) {
  std::vector<std::string> parts;
  for (long i = 1; i <= k; ++i)
    parts.push_back(coalition(i) + "X p" + std::to_string(i));
  for (long i = 1; i <= m; ++i)
    parts.push_back("~" + coalition(i) + "X q" + std::to_string(i));
  return join(parts, AND);
}

std::string until_chain(long n) {
  std::string text = "q";
  // Works from the innermost until outwards, so p1 ends up outermost: n = 2 gives <<1>>p1 U
  // (<<2>>p2 U q). Only the starting q goes without parentheses.
  for (long i = n; i >= 1; --i) {
    long a = (i - 1) % 3 + 1;
    std::string rest = text == "q" ? text : "(" + text + ")";
    text = coalition(a) + "p" + std::to_string(i) + " U " + rest;
  }
  return text;
}

std::string g_nest(long n) {
  std::string text = "(p /\\ q)";
  for (long i = n; i >= 1; --i)
    text = (i % 2 ? "<<1,2>>G " : "<<2,3>>G ") + text;
  return text + AND + "<<3>>X ~p";
}

std::string disj_width(long n) {
  std::vector<std::string> parts;
  for (long i = 1; i <= n; ++i)
    parts.push_back("(p" + std::to_string(i) + OR + "q" + std::to_string(i) +
                    ")");
  parts.push_back("<<1>>G(p1 \\/ ~q1)");
  return join(parts, AND);
}

std::string eventualities(long n) {
  std::vector<std::string> parts;
  for (long i = 1; i <= n; ++i)
    parts.push_back(coalition(i % 3 + 1) + "F p" + std::to_string(i));
  parts.push_back("<<1>>G ~(p1 /\\ p2)");
  return join(parts, AND);
}

std::string g_depth(long n) {
  std::string text;
  // Each prefix has 7 characters and the final p has one, so the text grows without reallocation.
  text.reserve(static_cast<std::size_t>(n) * 7 + 1);
  for (long i = 0; i < n; ++i)
    text += "<<1>>G ";
  return text + "p";
}

std::string coalition_nest(long n) {
  std::string text;
  std::string agents;
  const char ops[] = {'X', 'G', 'F'};
  // agents keeps growing across the steps: n = 3 gives <<1>>X <<1,2>>G <<1,2,3>>F p. The text
  // therefore grows at least with the square of n, and families() limits n to 1000.
  for (long i = 1; i <= n; ++i) {
    agents += (i > 1 ? "," : "") + std::to_string(i);
    text += "<<" + agents + ">>" + ops[(i - 1) % 3] + " ";
  }
  return text + "p";
}

namespace {

std::string bit(long i) { return "c" + std::to_string(i); }

// c0 /\ ... /\ c(n-1), n >= 1.
std::string all_bits(long n) {
  std::vector<std::string> bits;
  for (long i = 0; i < n; ++i)
    bits.push_back(bit(i));
  return join(bits, AND);
}

// What bit i does at every next state: flip when the lower bits are all 1,
// else keep its value.
std::string counter_step(long i) {
  const std::string c = bit(i);
  const std::string flip = "(" + c + " -> <<>>X ~" + c + ")" + AND + "(~" +
                           c + " -> <<>>X " + c + ")";
  if (i == 0)
    return flip;
  const std::string keep = "(" + c + " -> <<>>X " + c + ")" + AND + "(~" + c +
                           " -> <<>>X ~" + c + ")";
  const std::string carry = "(" + all_bits(i) + ")";
  return "(" + carry + " -> (" + flip + "))" + AND + "(~" + carry + " -> (" +
         keep + "))";
}

// The counter from 0, with `goal` about reaching all bits 1.
std::string counter(long n, const std::string& goal) {
  // The conjuncts are all bits 0 at the start, the step rules under <<>>G so that they hold at
  // every reachable state, and the goal. With n = 2 the states run 00, 01, 10, 11 and back to 00,
  // c0 being the low bit.
  std::vector<std::string> parts;
  for (long i = 0; i < n; ++i)
    parts.push_back("~" + bit(i));
  std::vector<std::string> steps;
  for (long i = 0; i < n; ++i)
    steps.push_back("(" + counter_step(i) + ")");
  parts.push_back("<<>>G (" + join(steps, AND) + ")");
  parts.push_back(goal);
  return join(parts, AND);
}

} // namespace

std::string ctl_counter(long n) {
  return counter(n, "<<1>>F (" + all_bits(n) + ")");
}

// Every path from 0 has all bits 1 after 2^n - 1 steps, so this goal contradicts the step rules.
std::string ctl_counter_unsat(long n) {
  return counter(n, "<<>>G ~(" + all_bits(n) + ")");
}

// The second conjunct asks for a reachable state from which some path avoids p for ever, while the
// first makes p return on every path, so a single index is already contradictory.
std::string afeg(long n) {
  std::vector<std::string> parts;
  for (long i = 0; i < n; ++i) {
    const std::string p = "p" + std::to_string(i);
    parts.push_back("<<>>G <<>>F " + p);
    parts.push_back("<<1>>F <<1>>G ~" + p);
  }
  return join(parts, AND);
}

std::string egaf(long n) {
  std::vector<std::string> parts;
  for (long i = 0; i < n; ++i) {
    const std::string p = "p" + std::to_string(i);
    const std::string q = "q" + std::to_string(i);
    parts.push_back("<<>>G <<1>>F " + p);
    parts.push_back("<<1>>G <<>>F " + q);
    parts.push_back("<<>>G ~(" + p + AND + q + ")");
  }
  return join(parts, AND);
}

// Each step uses g four times, so n = 9, the limit in families(), gives 4^9 = 262144 copies of p.
// f_1 already holds in every model, which makes its negation unsatisfiable; n = 0 would give ~(p),
// which has a model, so the minimum is 1.
std::string limclos(long n) {
  std::string f = "p";
  for (long k = 0; k < n; ++k) {
    const std::string g = k == 0 ? f : "(" + f + ")";
    f = "(<<>>G (" + g + " -> <<1>>X " + g + ")) -> (" + g + " -> <<1>>G " +
        g + ")";
  }
  return "~(" + f + ")";
}

std::string random_formula(const random_spec& spec) {
  random_builder b(spec);
  return b.build(spec.size);
}

// The table is built on the first call and kept, so the pointers that find_family returns stay
// valid. A row bounds each parameter by itself; the condition between K and M of next_fan is left
// to is_instance.
const std::vector<family>& families() {
  static const std::vector<family> all{
      {"next_fan", {"K", "M"}, {1, 1}, {max_size, max_size}, 2, {},
       "<<i>>X pi (i=1..K) /\\ ~<<i>>X qi (i=1..M), M <= K"},
      {"until_chain", {"N"}, {1}, {max_size}, 1, {},
       "<<a>>p1 U (<<a>>p2 U (... U q)), N untils"},
      {"g_nest", {"N"}, {1}, {max_size}, 1, {},
       "<<1,2>>G <<2,3>>G ... (p /\\ q) /\\ <<3>>X ~p, N nested G"},
      {"disj_width", {"N"}, {1}, {max_size}, 1, {},
       "(p1 \\/ q1) /\\ ... /\\ (pN \\/ qN) /\\ <<1>>G(p1 \\/ ~q1)"},
      {"eventualities", {"N"}, {1}, {max_size}, 1, {},
       "<<a>>F pi (i=1..N) /\\ <<1>>G ~(p1 /\\ p2)"},
      {"coalition_nest", {"N"}, {1}, {1000}, 1, {},
       "<<1>>X <<1,2>>G <<1,2,3>>F ... p, N nested coalitions"},
      {"g_depth", {"N"}, {1}, {max_size}, 1, {},
       "<<1>>G <<1>>G ... p, N nested G (one state is a model)"},
      {"ctl_counter", {"N"}, {1}, {1000}, 1, {},
       "CTL: an N-bit counter from 0 that reaches all bits 1 (EF); every "
       "model\n      has 2^N states"},
      {"ctl_counter_unsat", {"N"}, {1}, {1000}, 1, {},
       "CTL: the N-bit counter with AG ~(all bits 1) (unsatisfiable)"},
      {"afeg", {"N"}, {1}, {max_size}, 1, {},
       "CTL: AG AF pi /\\ EF EG ~pi (i=0..N-1, unsatisfiable)"},
      {"egaf", {"N"}, {1}, {max_size}, 1, {},
       "CTL: AG EF pi /\\ EG AF qi /\\ AG ~(pi /\\ qi) (i=0..N-1)"},
      {"limclos", {"N"}, {1}, {9}, 1, {},
       "CTL: ~f_N, f_0 = p, f_(k+1) = AG (f_k -> EX f_k) -> (f_k -> EG f_k)"
       "\n      (unsatisfiable; the text grows fourfold per step)"},
      {"random", {"SEED", "SIZE", "AGENTS", "PROPS"}, {0, 0, 1, 1},
       {LONG_MAX, 5000, 1000, 10000}, 2, {3, 3},
       "a random formula with SIZE operators (AGENTS and PROPS default 3)"},
      {"php_cl", {"N"}, {1}, {100}, 1, {},
       "pigeonhole in coalition logic: agent i forces pigeon i (i=1..N) "
       "into one\n      of N holes, pigeon N+1 is always in one "
       "(unsatisfiable)"},
      {"cnf3_cl", {"SEED", "L"}, {0, 1}, {LONG_MAX, max_size}, 2, {},
       "t ; t -> (three <<A>>X c or ~<<A>>X c), L times, A within {1,2}, "
       "c three\n      literals over p1..p5 (as a CL problem: the field's "
       "clause form)"},
  };
  return all;
}

const family* find_family(const std::string& name) {
  for (const family& f : families())
    if (name == f.name)
      return &f;
  return nullptr;
}

// The name is made a string so that characters are compared, not addresses. values.at(1) is
// reached only for next_fan, since other families may have a single value.
bool is_instance(const family& f, const std::vector<long>& values) {
  return std::string(f.name) != "next_fan" || values.at(1) <= values.at(0);
}

std::optional<std::string> generate(const family& f,
                                    const std::vector<long>& values) {
  const std::string name = f.name;
  // at() throws std::out_of_range for a missing value, so the caller must have filled in the
  // defaults: random reads four values although only two are required.
  auto v = [&](std::size_t i) { return values.at(i); };
  if (!is_instance(f, values))
    return std::nullopt;
  if (name == "next_fan")
    return next_fan(v(0), v(1));
  if (name == "until_chain")
    return until_chain(v(0));
  if (name == "g_nest")
    return g_nest(v(0));
  if (name == "disj_width")
    return disj_width(v(0));
  if (name == "eventualities")
    return eventualities(v(0));
  if (name == "coalition_nest")
    return coalition_nest(v(0));
  if (name == "g_depth")
    return g_depth(v(0));
  if (name == "ctl_counter")
    return ctl_counter(v(0));
  if (name == "ctl_counter_unsat")
    return ctl_counter_unsat(v(0));
  if (name == "afeg")
    return afeg(v(0));
  if (name == "egaf")
    return egaf(v(0));
  if (name == "limclos")
    return limclos(v(0));
  if (name == "php_cl")
    return std::get<cl_translation>(translate_cl_problem(pigeonhole_cl(v(0))))
        .formula;
  if (name == "cnf3_cl")
    return random_3cnf_formula(static_cast<std::uint64_t>(v(0)), v(1));
  // A name not matched above ends here, so a new row in families() needs its own branch before
  // this point.
  random_spec spec{static_cast<std::uint64_t>(v(0)), v(1), v(2), v(3)};
  return random_formula(spec);
}

std::variant<cl_problem, std::string>
generate_cl_problem(const family& f, const std::vector<long>& values) {
  const std::string name = f.name;
  if (name == "php_cl")
    return pigeonhole_cl(values.at(0));
  if (name == "cnf3_cl")
    return random_3cnf_cl(static_cast<std::uint64_t>(values.at(0)),
                          values.at(1));
  // generate returns nullopt only when is_instance fails, which can happen only for next_fan, so
  // the message can name it.
  std::optional<std::string> text = generate(f, values);
  if (!text)
    return std::string("next_fan needs M <= K");
  return cl_problem_of_formula(*text);
}

} // namespace vorn::problems
