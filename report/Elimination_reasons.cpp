/*
 * Words one removal record as an English sentence, and names the phase and rule behind it.
 * reason_of switches on the record's cause and either writes the sentence itself or hands over to
 * a helper that does. Names come from the vertex records in run, and successors are found by
 * walking the edges of run.pretableau, so a vertex already taken out of the tableau can still be
 * named. Which other fields of the record are read depends on its cause.
 */
#include "report/Elimination_reasons.hpp"

#include "elimination/Rule_e3.hpp"
#include "formula/Pretty_printer.hpp"
#include "report/Graph_listing.hpp"

namespace vorn::report {
namespace {

using elimination::removal;
using elimination::removal_cause;

// The reference points into the vertex record, so it is good only as long as that record stays in
// place.
const std::string& name_of(const store& run, vertex_id v) {
  return run.vertex_of(v).name;
}

std::string text_of(formula f) {
  return pretty_printer::string_of_formula_line(f);
}

// The names of a vertex's successors in the pre-tableau, "S4, S5", and
// their number.
std::string successor_names(const store& run, vertex_id v, std::size_t& count) {
  // count serves twice: its value before the increment leaves the separator off the first name,
  // and its final value lets callers choose between singular and plural.
  std::string out;
  count = 0;
  run.pretableau.for_each_out_edge(v, [&](const auto& e) {
    out += (count++ == 0 ? "" : ", ") + name_of(run, e.dest);
  });
  return out;
}

// "its state S2" or "its states S2, S3".
std::string its_states(const store& run, vertex_id p) {
  std::size_t count = 0;
  std::string names = successor_names(run, p, count);
  return (count == 1 ? "its state " : "its states ") + names;
}

// For a prestate P3 with states S4 and S5 the text is "P3 gives way to its states S4, S5: each
// state that led to P3 leads to S4, S5 instead." P0 gets a sentence without the clause about
// states leading to it.
std::string bypassed(const store& run, const removal& r) {
  const std::string& name = name_of(run, r.vertex);
  if (name == "P0")
    return name + ", the initial prestate, gives way to " +
           its_states(run, r.vertex) + ".";
  std::size_t count = 0;
  return name + " gives way to " + its_states(run, r.vertex) +
         ": each state that led to " + name + " leads to " +
         successor_names(run, r.vertex, count) + " instead.";
}

std::string missing_successor(const store& run, const removal& r) {
  // The record holds the move vector as a code, which is decoded with the move vectors of the very
  // state removed.
  const vertex& s = run.vertex_of(r.vertex);
  std::string out =
      name_of(run, r.vertex) + " has no successor left for its move vector (" +
      string_of_move_vector(s.move_vectors->decode(r.move_vector), "line") +
      ")";
  if (!r.successor_prestate)
    return out + ".";
  const std::string& p = name_of(run, *r.successor_prestate);
  // The count separates three cases: no state at all, a single one named as the only state, and
  // several listed in brackets.
  std::size_t count = 0;
  std::string states = successor_names(run, *r.successor_prestate, count);
  if (count == 0)
    return out + ": its successor prestate " + p + " has no state.";
  return out + ": " +
         (count == 1 ? "the only state " + states +
                           " of its successor prestate " + p + " is removed."
                     : "every state of its successor prestate " + p + " (" +
                           states + ") is removed.");
}

std::string unrealised(const store& run, const removal& r) {
  formula xi = r.eventuality;
  const std::string& name = name_of(run, r.vertex);
  return name + " cannot realise its eventuality " + text_of(xi) +
         ": within the tableau, it cannot be enforced from " + name +
         " that a state holding " + text_of(elimination::awaited(xi)) + " is reached.";
}

} // namespace

const char* phase_name(decision::elimination_phase phase) {
  return phase == decision::elimination_phase::prestate_elimination
             ? "prestate elimination"
             : "state elimination";
}

// There is no default label, so a compiler that checks switches can point out a cause added later;
// until it gets a case, it would be reported as "E3".
const char* rule_name(removal_cause cause) {
  switch (cause) {
  case removal_cause::prestate_bypassed:
  case removal_cause::prestate_without_states:
    return "prestate";
  case removal_cause::inconsistent_state:
  case removal_cause::move_vector_without_successor:
    return "E2";
  case removal_cause::unrealised_eventuality:
    break;
  }
  return "E3";
}

std::string reason_of(const store& run, const removal& r) {
  const std::string& name = name_of(run, r.vertex);
  switch (r.cause) {
  case removal_cause::prestate_bypassed:
    return bypassed(run, r);
  case removal_cause::prestate_without_states:
    return name + " has no state: the move vectors that lead to it lead "
                  "nowhere.";
  case removal_cause::inconsistent_state:
    if (r.clash.is_null()) // a record made by hand, without its pair
      return name + " is inconsistent, so it has no successor.";
    // clash holds the negated formula of the pair and sub() the formula under the negation, so a
    // clash of ~p prints "both p and ~p".
    return name + " is inconsistent: it holds both " + text_of(r.clash.sub()) +
           " and " + text_of(r.clash) + ", so it has no successor.";
  case removal_cause::move_vector_without_successor:
    return missing_successor(run, r);
  case removal_cause::unrealised_eventuality:
    break;
  }
  return unrealised(run, r);
}

} // namespace vorn::report
