#pragma once
// Game models as interpreted systems in ISPL, the input language of model
// checkers of multi-agent systems:
//
//   -- state s0: "S1.0"
//   Agent Environment
//     Obsvars:
//       state : {s0, s1};
//     end Obsvars
//     Actions = {none};
//     Protocol:
//       Other : {none};
//     end Protocol
//     Evolution:
//       state = s1 if state = s0 and A1.Action = m0 and A2.Action = m1;
//       ...
//     end Evolution
//   end Agent
//   Agent A1
//     Vars:
//       local : {idle};
//     end Vars
//     Actions = {m0, m1};
//     Protocol:
//       Environment.state = s0 : {m0, m1};
//       ...
//   end Agent
//   Evaluation
//     p if Environment.state = s1;
//   end Evaluation
//   InitStates
//     Environment.state = s0 and A1.local = idle;
//   end InitStates
//   Groups
//     g1 = {A1};
//   end Groups
//   Formulae
//     <g1>X p;
//   end Formulae
//
// The environment holds the model's state in its observable variable
// `state`; agent k is `Ak`, its moves in a state the actions m0, m1, ...
// that the protocol allows there; the environment's evolution gives the
// successor of every move vector. Comments before the environment keep each
// state's name and the agents' names. A proposition that is a word of ISPL
// (`and`, `state`, ...) is written with "_P" after it, which no proposition
// has (they are lowercase).

#include "formula/Formula.hpp"
#include "model/Game_model.hpp"

#include <string>
#include <string_view>
#include <vector>

namespace vorn::model {

// The model as an interpreted system, with formulas (ATL, over the model's
// agents) in the Formulae section and their coalitions as groups. Throws
// model_error for a proposition that ISPL cannot name or a formula's agent
// that the model lacks.
std::string write_model_ispl(const game_model& m,
                             const std::vector<formula>& formulas = {});

// The same with the formulas of a text that reads (`f ; g`: two formulas).
std::string write_model_ispl_with(const game_model& m,
                                  std::string_view formulas_text);

// Reads a model written by write_model_ispl (its Groups and Formulae are
// not read) and validates it. Throws model_error naming the line of a
// fault. Other interpreted systems are not read.
game_model read_model_ispl(std::string_view text);

// Whether a model file holds ISPL rather than JSON: its first character
// other than a blank is not '{'.
bool is_ispl_text(std::string_view text);

} // namespace vorn::model
