/*
 * Turns a game model and a list of formulas into one ISPL text. The whole state of the game sits
 * in a single variable of the Environment agent, which changes with the joint actions of the
 * others; the model's agents have actions but no real state of their own. Formulas are translated
 * first although they are printed last, because translating them collects the coalitions that the
 * Groups section before them must declare. The sections index the model without checking it, so
 * its lists must already fit together.
 */
#include "model/Model_ispl.hpp"

#include "formula/Parser_formula.hpp"
#include "model/Ispl_names.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <map>

namespace vorn::model {
namespace {

using namespace ispl;

// The evaluation and the formulas both spell names through here, so a reserved word gets the same
// suffix where it is defined and where it is used.
std::string proposition_name(const std::string& p) {
  if (!is_proposition_name(p))
    throw model_error("the proposition \"" + p +
                      "\" is not a name that ISPL can write");
  return is_reserved(p) ? p + std::string(reserved_suffix) : p;
}

std::string list_of(const std::vector<std::string>& items) {
  std::string out = "{";
  for (std::size_t i = 0; i < items.size(); ++i)
    out += (i ? ", " : "") + items[i];
  return out + "}";
}

std::string moves_list(std::uint64_t count) {
  std::vector<std::string> moves;
  for (std::uint64_t x = 0; x < count; ++x)
    moves.push_back(move_id(x));
  return list_of(moves);
}

// A name as a JSON string of ASCII characters.
std::string quoted(const std::string& name) {
  // Names are free text, and escaping turns a line break into \n, so a name cannot end the
  // one-line ISPL comment it stands in.
  return nlohmann::json(name).dump(-1, ' ', true,
                                   nlohmann::json::error_handler_t::replace);
}

std::string environment(const game_model& m) {
  std::string out;
  for (std::size_t i = 0; i < m.agent_names.size(); ++i)
    out += "-- agent " + agent_id(m.agents[i]) + ": " +
           quoted(m.agent_names[i]) + "\n";
  for (state_index s = 0; s < m.states.size(); ++s)
    out += "-- state " + state_id(s) + ": " + quoted(m.states[s].name) + "\n";
  std::vector<std::string> ids;
  for (state_index s = 0; s < m.states.size(); ++s)
    ids.push_back(state_id(s));
  // Obsvars can be seen by the other agents, which lets their protocols depend on the state.
  out += "Agent Environment\n  Obsvars:\n    state : " + list_of(ids) +
         ";\n  end Obsvars\n  Actions = {none};\n  Protocol:\n    Other : "
         "{none};\n  end Protocol\n  Evolution:\n";
  for (state_index s = 0; s < m.states.size(); ++s) {
    const model_state& st = m.states[s];
    for (std::uint64_t v = 0; v < st.next.size(); ++v) {
      // One rule for each move vector v. With moves {2, 1} and next {1, 0}, v = 0 is the vector
      // (0, 0) and leads to state 1, while v = 1 is (1, 0) and leads to state 0.
      out += "    state = " + state_id(st.next[v]) + " if state = " +
             state_id(s);
      const std::vector<std::uint64_t> vector = move_vector_at(st.moves, v);
      for (std::size_t i = 0; i < m.agents.size(); ++i)
        out += " and " + agent_id(m.agents[i]) + ".Action = " +
               move_id(vector[i]);
      out += ";\n";
    }
  }
  return out + "  end Evolution\nend Agent\n";
}

std::string agent_block(const game_model& m, std::size_t i) {
  // A state with k moves offers moves 0 to k - 1, so the largest count covers the actions of all
  // states. For counts 2 and 3 three actions are declared, and the protocol line of the first
  // state allows two of them.
  std::uint64_t most = 1;
  for (const model_state& st : m.states)
    most = std::max(most, st.moves[i]);
  std::string out = "Agent " + agent_id(m.agents[i]) +
                    "\n  Vars:\n    local : {idle};\n  end Vars\n  Actions = " +
                    moves_list(most) + ";\n  Protocol:\n";
  for (state_index s = 0; s < m.states.size(); ++s)
    out += "    Environment.state = " + state_id(s) + " : " +
           moves_list(m.states[s].moves[i]) + ";\n";
  // The variable has idle as its one value and merely gives the agent a local state, which
  // init_states refers to.
  return out + "  end Protocol\n  Evolution:\n    local = idle if local = "
               "idle;\n  end Evolution\nend Agent\n";
}

std::string evaluation(const game_model& m) {
  std::string out = "Evaluation\n";
  for (std::size_t p = 0; p < m.propositions.size(); ++p) {
    std::string where;
    for (state_index s = 0; s < m.states.size(); ++s) {
      const auto& held = m.states[s].true_propositions;
      // The search needs true_propositions in ascending order.
      if (std::binary_search(held.begin(), held.end(), p))
        where += (where.empty() ? "" : " or ") + ("Environment.state = " +
                                                  state_id(s));
    }
    // A contradiction stands in for the empty condition, so that formulas can still name the
    // proposition; s0 has to be one of the declared state ids.
    if (where.empty()) // true nowhere
      where = "Environment.state = s0 and !(Environment.state = s0)";
    out += "  " + proposition_name(m.propositions[p]) + " if " + where + ";\n";
  }
  return out + "end Evaluation\n";
}

std::string init_states(const game_model& m) {
  std::string out = "InitStates\n  Environment.state = " + state_id(m.initial);
  for (agent a : m.agents)
    out += " and " + agent_id(a) + ".local = idle";
  return out + ";\nend InitStates\n";
}

// The underscore keeps coalitions apart: agents 1 and 2 give g1_2, agent 12 gives g12.
std::string group_id(const agent_set& coalition) {
  std::string out = "g";
  coalition.for_each([&](agent a) {
    out += (out.size() > 1 ? "_" : "") + std::to_string(a);
  });
  return out;
}

// The formulas in ISPL's notation, fully parenthesised; the groups they
// name are gathered on the way.
class formula_writer {
public:
  explicit formula_writer(const game_model& m) : model_(m) {}

  std::string text(formula f) {
    switch (f.get_kind()) {
    case kind::Top:
      return "true";
    case kind::Prop:
      return proposition_name(f.name());
    case kind::Neg:
      return "!" + operand(f.sub());
    case kind::And:
      return "(" + text(f.left()) + " and " + text(f.right()) + ")";
    case kind::Or:
      return "(" + text(f.left()) + " or " + text(f.right()) + ")";
    case kind::Implies:
      return "(" + text(f.left()) + " -> " + text(f.right()) + ")";
    case kind::Next:
      return quantifier(f.coalition()) + "X " + operand(f.sub());
    case kind::Always:
      return quantifier(f.coalition()) + "G " + operand(f.sub());
    case kind::Eventually:
      return quantifier(f.coalition()) + "F " + operand(f.sub());
    case kind::Until:
      // An until whose left side is true only asks that the right side holds at some time, which
      // is F.
      if (f.left().is(kind::Top))
        return quantifier(f.coalition()) + "F " + operand(f.right());
      return quantifier(f.coalition()) + "(" + text(f.left()) + " U " +
             text(f.right()) + ")";
    }
    // Reached by a kind the switch does not list: the writing stops rather than give a text with a
    // different meaning.
    throw model_error("a formula of an unknown kind");
  }

  std::string groups() const {
    std::string out = "Groups\n";
    for (const auto& [id, members] : groups_)
      out += "  " + id + " = " + members + ";\n";
    return out + "end Groups\n";
  }

private:
  // Negation, conjunction and disjunction need no more parentheses after a prefix operator, but a
  // temporal formula does: X over <g2>G p becomes X (<g2>G p). An implication gets a second pair,
  // which changes nothing.
  std::string operand(formula f) {
    const bool atomic = f.is(kind::Prop) || f.is(kind::Top) ||
                        f.is(kind::Neg) || f.is(kind::And) || f.is(kind::Or);
    return atomic ? text(f) : "(" + text(f) + ")";
  }

  // <g>, or A for the empty coalition, against which every agent plays.
  std::string quantifier(const agent_set& coalition) {
    if (coalition.empty())
      return "A";
    std::vector<std::string> members;
    coalition.for_each([&](agent a) {
      // Without this check the group would list an agent that has no Agent block. The search
      // relies on the model's agents ascending.
      if (!std::binary_search(model_.agents.begin(), model_.agents.end(), a))
        throw model_error("agent " + std::to_string(a) +
                          " of the formula is not an agent of the model");
      members.push_back(agent_id(a));
    });
    const std::string id = group_id(coalition);
    // A coalition met again has the same id and the same members, so emplace leaving the first
    // entry in place loses nothing.
    groups_.emplace(id, list_of(members));
    return "<" + id + ">";
  }

  // Held by reference, so the model must outlive the writer.
  const game_model& model_;
  std::map<std::string, std::string> groups_;
};

std::string formulae(const game_model& m, const std::vector<formula>& fs,
                     std::string& groups) {
  formula_writer writer(m);
  std::string out = "Formulae\n";
  for (formula f : fs)
    out += "  " + writer.text(f) + ";\n";
  // Taken after the loop, since each call of text may add groups.
  groups = writer.groups();
  return out + "end Formulae\n";
}

} // namespace

std::string write_model_ispl(const game_model& m,
                             const std::vector<formula>& formulas) {
  std::string groups;
  const std::string formula_section = formulae(m, formulas, groups);
  std::string out = environment(m);
  for (std::size_t i = 0; i < m.agents.size(); ++i)
    out += agent_block(m, i);
  return out + evaluation(m) + init_states(m) + groups + formula_section;
}

std::string write_model_ispl_with(const game_model& m,
                                  std::string_view formulas_text) {
  // The factory lives until the return expression is finished, so it is still there while the
  // parsed formulas are written.
  formula_factory formulas;
  // Read as the extended language (which reads every text of vorn's own
  // alike), over the model's named agents when it has them.
  agent_names names;
  return write_model_ispl(m, parser_formula::parse_extended(
                                 std::string(formulas_text), formulas,
                                 m.agent_names, names)
                                 .elements());
}

} // namespace vorn::model
