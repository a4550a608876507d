// Fuzz target for models: the bytes spell a formula set (a formula for each
// byte sequence, of the input language, over agents 1 to 3 and propositions
// p, q, r), both engines decide it, and for a satisfiable set a model is
// built from the exact engine's final tableau and one from the fast
// engine's explored graph, and both are checked.
//
// Properties: the engines' verdicts agree; for every satisfiable set and
// each engine's model:
// - a model is built (no construction error), and it is a valid game model
//   whose agents are those of the set;
// - the model checker finds every formula of the set true at the initial
//   state, both before and after shrinking;
// - shrinking keeps the initial state's truth and never adds states;
// - the exact engine's shrunk model has no more states than the final
//   tableau.
//
// With VORN_FUZZ_STATS set, each decided set gives a line on standard error:
// "decided sat|unsat TABLEAU_STATES MODEL_STATES", for the statistics of a long
// run.

#include "big_stack.hpp"
#include "decision/Decision.hpp"
#include "formula/Formula_factory.hpp"
#include "formula/Pretty_printer.hpp"
#include "model/Model_builder.hpp"
#include "model/Model_checker.hpp"
#include "model/Model_shrink.hpp"
#include "model/Tableau_reading.hpp"
#include "tableau/Predicates.hpp"
#ifdef VORN_FAST_ENGINE
#include "model/Explored_reading.hpp"
#include "solver/Fast_decision.hpp"
#endif

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

namespace {

using namespace vorn;

// Larger sets are not built: each run must stay short.
constexpr std::size_t max_operators = 10;
constexpr std::size_t max_members = 3;

// Reads the bytes one at a time; past the end, every byte is 0.
class byte_reader {
public:
  byte_reader(const std::uint8_t* data, std::size_t size)
      : data_(data), size_(size) {}
  std::uint8_t next() { return at_ < size_ ? data_[at_++] : 0; }
  bool done() const { return at_ >= size_; }

private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

// A coalition of agents 1 to 3: the low three bits of a byte.
agent_set coalition_of(std::uint8_t b) {
  agent_set a;
  for (agent i = 1; i <= 3; ++i)
    if (b & (1u << (i - 1)))
      a = a.insert(i);
  return a;
}

class formula_maker {
public:
  formula_maker(byte_reader& in, formula_factory& formulas)
      : in_(in), formulas_(formulas) {}

  formula make() {
    if (in_.done() || operators_ >= max_operators)
      return leaf(in_.next());
    const std::uint8_t b = in_.next();
    if (b % 11 < 2)
      return leaf(b / 11);
    ++operators_;
    switch (b % 11) {
    case 2:
    case 3:
      return formula::neg(make());
    case 4: {
      formula a = make();
      return formula::conjunction(a, make());
    }
    case 5: {
      formula a = make();
      return formula::disjunction(a, make());
    }
    case 6:
      return formula::next(coalition_of(in_.next()), make());
    case 7:
      return formula::always(coalition_of(in_.next()), make());
    case 8: {
      agent_set a = coalition_of(in_.next());
      formula left = make();
      return formula::until(a, left, make());
    }
    default:
      return formula::eventually(coalition_of(in_.next()), make());
    }
  }

private:
  // Top is no leaf: formulas only hold it inside <<A>>F.
  formula leaf(std::uint8_t b) {
    switch (b % 3) {
    case 0:
      return formulas_.prop("p");
    case 1:
      return formulas_.prop("q");
    default:
      return formulas_.prop("r");
    }
  }

  byte_reader& in_;
  formula_factory& formulas_;
  std::size_t operators_ = 0;
};

[[noreturn]] void fail(const char* what, const formula_set& set,
                       const std::string& detail = "") {
  std::fprintf(stderr, "property broken: %s\n  set: %s\n%s\n", what,
               pretty_printer::string_of_formulae_line(set).c_str(),
               detail.c_str());
  std::abort();
}

void check(bool ok, const char* what, const formula_set& set) {
  if (!ok)
    fail(what, set);
}

bool holds_initially(const model::game_model& m, const formula_set& set) {
  model::model_checker checker(m);
  return checker.states_where(set)[m.initial];
}

// Checks a built model and returns it shrunk; `engine` names where it came
// from in a failure.
model::game_model checked_and_shrunk(model::game_model built,
                                     const formula_set& set,
                                     const std::string& engine) {
  auto check_that = [&](bool ok, const std::string& what) {
    if (!ok)
      fail((what + " (" + engine + " engine)").c_str(), set);
  };
  try {
    model::validate(built);
  } catch (const model::model_error& e) {
    fail(("the built model is not a valid game model (" + engine + ")").c_str(),
         set, e.what());
  }
  check_that(built.agents == agents_of_set(set).elements(),
             "the model's agents are not the set's");
  check_that(holds_initially(built, set),
             "the set does not hold at the initial state of the built model");
  const std::size_t built_states = built.states.size();
  model::game_model small = model::shrink(std::move(built));
  try {
    model::validate(small);
  } catch (const model::model_error& e) {
    fail(("the shrunk model is not a valid game model (" + engine + ")")
             .c_str(),
         set, e.what());
  }
  check_that(small.states.size() <= built_states, "shrinking added states");
  check_that(holds_initially(small, set),
             "the set does not hold at the initial state of the shrunk model");
  return small;
}

#ifdef VORN_FAST_ENGINE
// The fast engine agrees, and its model passes the same checks.
void check_fast_model_of(const formula_set& set, bool satisfiable) {
  const solver::closure c = solver::translate(set);
  const solver::fast_result r = solver::decide(c, true);
  check(r.satisfiable == satisfiable, "the engines' verdicts differ", set);
  if (!r.satisfiable)
    return;
  model::game_model built;
  try {
    built = model::build_model(
        model::read_explored_tableau(*r.model, c, set).tableau);
  } catch (const model::construction_error& e) {
    fail("no model built (fast engine)", set, e.what());
  }
  checked_and_shrunk(std::move(built), set, "fast");
}
#endif

void check_model_of(const std::shared_ptr<formula_factory>& formulas,
                    const formula_set& set, bool stats) {
  decision::result decided = decision::decide(formulas, set);
  std::size_t tableau_states = 0;
  decided.run->tableau.for_each_vertex([&](vertex_id) { ++tableau_states; });
#ifdef VORN_FAST_ENGINE
  check_fast_model_of(set, decided.satisfiable);
#endif
  if (!decided.satisfiable) {
    if (stats)
      std::fprintf(stderr, "decided unsat %zu 0\n", tableau_states);
    return;
  }
  model::game_model built;
  try {
    built = model::build_model(model::read_final_tableau(decided, set).tableau);
  } catch (const model::construction_error& e) {
    fail("no model built", set, e.what());
  }
  model::game_model small = checked_and_shrunk(std::move(built), set, "exact");
  check(small.states.size() <= tableau_states,
        "the model has more states than the final tableau", set);
  if (stats)
    std::fprintf(stderr, "decided sat %zu %zu\n", tableau_states,
                 small.states.size());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  const bool stats = std::getenv("VORN_FUZZ_STATS") != nullptr;
  byte_reader in(data, size);
  vorn_fuzz::on_program_stack([&] {
    auto formulas = std::make_shared<formula_factory>();
    formula_set set;
    formula_maker maker(in, *formulas);
    const std::size_t members = 1 + in.next() % max_members;
    for (std::size_t i = 0; i < members; ++i)
      set = set.insert(maker.make());
    check_model_of(formulas, set, stats);
  });
  return 0;
}
