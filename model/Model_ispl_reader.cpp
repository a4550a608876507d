/*
 * Turns ISPL text back into a game model in three stages. The text is cut into tokens, while names
 * kept in comments are set aside; a recursive descent over the tokens then gathers states, move
 * counts, transitions, propositions and the initial state in members of the reader; assemble at
 * last joins them into a model, checks it and returns it. The Environment section has to come
 * before whatever names a state, since a state id is checked against the count declared there.
 * Whether the agents' moves and the transitions fit together is decided in assemble, when the
 * sections have all been read.
 */
#include "model/Model_ispl.hpp"

#include "model/Ispl_names.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <map>
#include <optional>

namespace vorn::model {
namespace {

using namespace ispl;

// Either a run of word characters or one other character, with its line, counted from 1, for error
// messages.
struct token {
  std::string text;
  std::size_t line = 0;
};

// The dot belongs to a word, so "Environment.state" and "A1.Action" are one token each. The cast
// is needed because isalnum is undefined for a negative char.
bool is_word_char(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.';
}

// The names that comments keep: "-- state s3: \"S2.0\"" and
// "-- agent A1: \"alice\"", by id.
using kept_names = std::map<std::string, std::string>;

// States and agents share one map without clashing, as their ids start with different letters. A
// comment of another form is passed over without an error.
void read_name_comment(std::string_view comment, kept_names& names) {
  for (std::string_view tag : {"-- state ", "-- agent "}) {
    if (comment.substr(0, tag.size()) != tag)
      continue;
    // The first ": " ends the id, so a name may itself hold a colon.
    const std::size_t colon = comment.find(": ");
    if (colon == std::string_view::npos)
      return;
    // With exceptions turned off, malformed JSON gives a discarded value, which is not a string,
    // and the comment is ignored.
    nlohmann::json name =
        nlohmann::json::parse(comment.substr(colon + 2), nullptr, false);
    if (name.is_string())
      names[std::string(comment.substr(tag.size(), colon - tag.size()))] =
          name.get<std::string>();
  }
}

std::vector<token> tokens_of(std::string_view text, kept_names& names) {
  std::vector<token> out;
  std::size_t line = 1;
  for (std::size_t i = 0; i < text.size();) {
    const char c = text[i];
    if (c == '\n') {
      ++line;
      ++i;
    } else if (std::isspace(static_cast<unsigned char>(c))) {
      ++i;
    } else if (text.substr(i, 2) == "--") {
      // The newline is left for the next round, which counts it; without one the comment runs to
      // the end of the text.
      const std::size_t end = std::min(text.find('\n', i), text.size());
      read_name_comment(text.substr(i, end - i), names);
      i = end;
    } else if (is_word_char(c)) {
      std::size_t start = i;
      while (i < text.size() && is_word_char(text[i]))
        ++i;
      out.push_back({std::string(text.substr(start, i - start)), line});
    } else {
      out.push_back({std::string(1, c), line});
      ++i;
    }
  }
  return out;
}

class ispl_reader {
public:
  // Members are initialised in the order of their declaration, so names_ must stay declared before
  // tokens_: tokens_of writes into it.
  explicit ispl_reader(std::string_view text)
      : tokens_(tokens_of(text, names_)) {}

  game_model read() {
    while (!at_end()) {
      const std::string word = take().text;
      if (word == "Agent")
        agent_section(take().text);
      else if (word == "Evaluation")
        evaluation_section();
      else if (word == "InitStates")
        init_section();
      else if (word == "Groups" || word == "Formulae" || word == "Fairness")
        skip_section(word);
      else if (word == "Semantics")
        skip_statement();
      else
        fail("expected Agent, Evaluation, InitStates, Groups or Formulae",
             word);
    }
    return assemble();
  }

private:
  // The line of the token taken last, which is the one a failing check has just looked at; before
  // the first take it is that of the first token.
  std::size_t current_line() const {
    if (tokens_.empty())
      return 1;
    return tokens_[std::min(pos_ == 0 ? 0 : pos_ - 1, tokens_.size() - 1)].line;
  }
  [[noreturn]] void fail(const std::string& what) {
    throw model_error("ISPL line " + std::to_string(current_line()) + ": " +
                      what);
  }
  [[noreturn]] void fail(const std::string& what, const std::string& found) {
    fail(what + ", found '" + found + "'");
  }
  bool at_end() const { return pos_ >= tokens_.size(); }
  // At the end this gives a phrase with blanks, which no token can equal. So accept returns false
  // there, and loops that wait for "end" stop at the next take, which throws.
  std::string peek() const {
    return at_end() ? "the end of the text" : tokens_[pos_].text;
  }
  token take() {
    if (at_end())
      fail("the text ends early");
    return tokens_[pos_++];
  }
  void expect(const std::string& word) {
    const std::string found = take().text;
    if (found != word)
      fail("expected '" + word + "'", found);
  }
  bool accept(const std::string& word) {
    if (peek() != word)
      return false;
    ++pos_;
    return true;
  }
  void skip_statement() {
    while (take().text != ";") {
    }
  }
  // An "end" followed by another word does not close the section; the name after it has to match.
  // The loop leaves that name as the next token, and the last step passes it.
  void skip_section(const std::string& name) {
    while (!(take().text == "end" && peek() == name)) {
    }
    ++pos_;
  }

  // "{a, b, c}"
  std::vector<std::string> braced_list() {
    expect("{");
    std::vector<std::string> items;
    if (accept("}"))
      return items;
    do
      items.push_back(take().text);
    while (accept(","));
    expect("}");
    return items;
  }

  // The number in an id such as s3 or m0, with its letter.
  std::uint64_t number_of(const std::string& id, char letter) {
    std::uint64_t n = 0;
    // The letter is skipped before it is checked, which needs a non-empty id; tokens always are. A
    // lone letter, an overflowing number and trailing characters, as in "s12x", all fail below.
    auto [ptr, ec] =
        std::from_chars(id.data() + 1, id.data() + id.size(), n);
    if (id.size() < 2 || id[0] != letter || ec != std::errc() ||
        ptr != id.data() + id.size())
      fail(std::string("expected an id '") + letter + "N'", id);
    return n;
  }
  state_index state_of(const std::string& id) {
    const std::uint64_t s = number_of(id, 's');
    // Before the environment has declared its states the count is 0, so every id is refused.
    if (s >= state_count_)
      fail("a state that the environment does not declare", id);
    return s;
  }
  // "Environment.state = sN"
  state_index state_condition(const std::string& variable) {
    expect(variable);
    expect("=");
    return state_of(take().text);
  }

  void agent_section(const std::string& name) {
    const bool is_environment = name == "Environment";
    std::size_t agent_rank = 0;
    // An agent's rank is its place among the agent sections, and that place is also its position
    // in move vectors. The number in its id may differ from it.
    if (!is_environment) {
      agents_.push_back(static_cast<agent>(number_of(name, 'A')));
      agent_rank = agents_.size() - 1;
    }
    while (!accept("end")) {
      const std::string word = take().text;
      if (word == "Obsvars" || word == "Vars") {
        expect(":");
        while (!accept("end"))
          variable_declaration(is_environment);
        expect(word);
      } else if (word == "Lobsvars") {
        skip_statement();
      } else if (word == "Actions") {
        // The list of actions is not needed: the move counts come from the protocol lines.
        skip_statement();
      } else if (word == "Protocol") {
        expect(":");
        while (!accept("end"))
          protocol_line(is_environment, agent_rank);
        expect("Protocol");
      } else if (word == "Evolution") {
        expect(":");
        while (!accept("end"))
          evolution_line(is_environment);
        expect("Evolution");
      } else {
        fail("expected Vars, Actions, Protocol or Evolution", word);
      }
    }
    expect("Agent");
  }

  void variable_declaration(bool is_environment) {
    const std::string variable = take().text;
    expect(":");
    const std::vector<std::string> values = braced_list();
    expect(";");
    if (is_environment && variable == "state") {
      // The ids must run in order without a gap, so that a state's number is its index in moves_,
      // transitions_ and the model.
      for (std::size_t s = 0; s < values.size(); ++s)
        if (values[s] != state_id(s))
          fail("expected the states s0, s1, ... in order", values[s]);
      state_count_ = values.size();
      moves_.assign(state_count_, {});
      transitions_.assign(state_count_, {});
    }
  }

  void protocol_line(bool is_environment, std::size_t agent_rank) {
    if (is_environment) {
      skip_statement();
      return;
    }
    const state_index s = state_condition("Environment.state");
    expect(":");
    const std::vector<std::string> actions = braced_list();
    expect(";");
    for (std::size_t x = 0; x < actions.size(); ++x)
      if (actions[x] != move_id(x))
        fail("expected the moves m0, m1, ... in order", actions[x]);
    if (actions.empty())
      fail("expected at least one move", "{}");
    std::vector<std::uint64_t>& counts = moves_[s];
    // Ranks grow from section to section, so this never drops a count. An agent that left the
    // state out keeps a 0: if A1 has no line for s2 and A2 allows two moves, the counts are {0,
    // 2}, which assemble rejects.
    counts.resize(agent_rank + 1, 0);
    counts[agent_rank] = actions.size();
  }

  // "state = s1 if state = s0 and A1.Action = m0 and A2.Action = m1;" adds to the transitions of
  // s0 the vector (A1, 0), (A2, 1) with target 1. Agents and moves are not checked here, since the
  // agents' own sections follow the environment; successors does it.
  void evolution_line(bool is_environment) {
    if (!is_environment) {
      skip_statement();
      return;
    }
    expect("state");
    expect("=");
    const state_index target = state_of(take().text);
    expect("if");
    const state_index source = state_condition("state");
    std::vector<std::pair<std::string, std::uint64_t>> vector;
    while (accept("and")) {
      std::string action = take().text;
      const std::string suffix = ".Action";
      // The length test comes first: it keeps the subtraction from wrapping round and rules out an
      // empty agent name.
      if (action.size() <= suffix.size() ||
          action.compare(action.size() - suffix.size(), suffix.size(),
                         suffix) != 0)
        fail("expected AGENT.Action", action);
      expect("=");
      vector.emplace_back(action.substr(0, action.size() - suffix.size()),
                          number_of(take().text, 'm'));
    }
    expect(";");
    transitions_[source].push_back({std::move(vector), target});
  }

  void evaluation_section() {
    while (!accept("end")) {
      std::string name = take().text;
      // Undoes the marking of propositions that are words of ISPL. A name that consists of the
      // suffix alone is left as it is.
      if (name.size() > reserved_suffix.size() &&
          name.compare(name.size() - reserved_suffix.size(),
                       reserved_suffix.size(), reserved_suffix) == 0)
        name.resize(name.size() - reserved_suffix.size());
      expect("if");
      std::vector<std::size_t> where;
      // Either "Environment.state = sA or ... ;" or the condition that is
      // true nowhere, "Environment.state = s0 and !(Environment.state = s0);".
      where.push_back(state_condition("Environment.state"));
      // The state read first belongs to the false condition, so it is dropped again. The
      // proposition is still listed, with no state that holds it.
      if (accept("and")) {
        expect("!");
        expect("(");
        state_condition("Environment.state");
        expect(")");
        where.clear();
      }
      while (accept("or"))
        where.push_back(state_condition("Environment.state"));
      expect(";");
      const std::size_t p = propositions_.size();
      propositions_.push_back(name);
      for (state_index s : where)
        holders_[s].push_back(p);
    }
    expect("Evaluation");
  }

  void init_section() {
    initial_ = state_condition("Environment.state");
    // The rest of the condition gives the agents' local variables, which the model has no place
    // for.
    skip_statement();
    expect("end");
    expect("InitStates");
  }

  // One evolution line: the agents with their move numbers, in the order written, and the state
  // reached.
  struct transition {
    std::vector<std::pair<std::string, std::uint64_t>> vector;
    state_index target;
  };

  game_model assemble() {
    if (state_count_ == 0)
      throw model_error("ISPL: the environment declares no states");
    if (!initial_)
      throw model_error("ISPL: no InitStates section");
    game_model m;
    m.agents = agents_;
    m.propositions = propositions_;
    m.initial = *initial_;
    for (agent a : agents_)
      if (auto name = names_.find(agent_id(a)); name != names_.end())
        m.agent_names.push_back(name->second);
    // Names are matched to agents by position, so a partial list would give a name to the wrong
    // agent.
    if (!m.agent_names.empty() && m.agent_names.size() != agents_.size())
      throw model_error("ISPL: some agents have a name comment, others not");
    m.states.resize(state_count_);
    for (state_index s = 0; s < state_count_; ++s) {
      model_state& st = m.states[s];
      auto name = names_.find(state_id(s));
      st.name = name == names_.end() ? state_id(s) : name->second;
      st.true_propositions = holders_[s];
      // The order matters to users of the model: the model checker looks propositions up by binary
      // search.
      std::sort(st.true_propositions.begin(), st.true_propositions.end());
      st.moves = moves_[s];
      // The list is too short when the last agents miss the state, and holds a 0 when an earlier
      // one does.
      if (st.moves.size() != agents_.size() ||
          std::count(st.moves.begin(), st.moves.end(), 0u) != 0)
        throw model_error("ISPL: a protocol misses state " + state_id(s));
      successors(s, st);
    }
    validate(m);
    return m;
  }

  // The successor of every move vector of s, each given exactly once.
  void successors(state_index s, model_state& st) {
    const std::uint64_t count = move_vector_count(st.moves);
    // The cap is tested before next is allocated. As the number of lines equals the number of
    // vectors, and the loop below refuses a repeated one, no entry is left unset at the end.
    if (count >= vector_count_cap || transitions_[s].size() != count)
      throw model_error("ISPL: state " + state_id(s) + " has " +
                        std::to_string(transitions_[s].size()) +
                        " evolution lines for " + std::to_string(count) +
                        " move vectors");
    // Marks an entry not yet filled. Targets have passed state_of, so none of them equals it.
    const state_index none = static_cast<state_index>(-1);
    st.next.assign(count, none);
    for (const transition& t : transitions_[s]) {
      if (t.vector.size() != agents_.size())
        throw model_error("ISPL: an evolution line of state " + state_id(s) +
                          " does not give every agent's action");
      std::uint64_t index = 0;
      for (std::size_t i = 0; i < agents_.size(); ++i) {
        // The actions must stand in the order of the agent sections, since position i is read with
        // agent i's move count.
        if (t.vector[i].first != agent_id(agents_[i]) ||
            t.vector[i].second >= st.moves[i])
          throw model_error("ISPL: an evolution line of state " +
                            state_id(s) + " has a bad action of " +
                            t.vector[i].first);
        // Mixed radix with the last agent's move changing fastest, the layout the model checker
        // relies on. With move counts {2, 3}, the vector (1, 2) gives 0 * 2 + 1 = 1, then 1 * 3 +
        // 2 = 5, the last of six entries.
        index = index * st.moves[i] + t.vector[i].second;
      }
      if (st.next[index] != none)
        throw model_error("ISPL: state " + state_id(s) +
                          " gives a move vector twice");
      st.next[index] = t.target;
    }
  }

  kept_names names_; // filled while tokens_ is made
  std::vector<token> tokens_;
  std::size_t pos_ = 0;
  std::vector<agent> agents_;
  std::size_t state_count_ = 0;
  // By state, then by agent rank: the number of moves.
  std::vector<std::vector<std::uint64_t>> moves_;
  std::vector<std::vector<transition>> transitions_;
  std::vector<std::string> propositions_;
  // By state, the indices of the propositions true there; a state without an entry has none.
  std::map<state_index, std::vector<std::size_t>> holders_;
  std::optional<state_index> initial_;
};

} // namespace

game_model read_model_ispl(std::string_view text) {
  return ispl_reader(text).read();
}

// An empty or blank text counts as not ISPL.
bool is_ispl_text(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t\r\n");
  return first != std::string_view::npos && text[first] != '{';
}

} // namespace vorn::model
