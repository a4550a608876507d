/*
 * Checks that a game model obeys its structural rules and converts between move vectors and their
 * positions in a state's successor list. The entry point for checking runs from the model-wide
 * lists to the single states and throws model_error at the first broken rule, so later checks can
 * rely on what earlier ones established. Counting and decoding share one mixed radix, in which the
 * last agent's move varies fastest. Nothing here changes the model or keeps state between calls.
 */
#include "model/Game_model.hpp"

#include "formula/Lexer_formula.hpp"

#include <algorithm>
#include <cctype>
#include <set>

namespace vorn::model {
namespace {

std::string state_place(std::size_t s) {
  return "states[" + std::to_string(s) + "]";
}

// Needs at least one state, since size() - 1 would wrap around on an empty list; validate rejects
// that case before any caller gets here.
std::string out_of_range_text(std::size_t s, const game_model& m) {
  return "state " + std::to_string(s) +
         " is out of range (states are numbered from 0 to " +
         std::to_string(m.states.size() - 1) + ")";
}

std::string moves_text(const std::vector<std::uint64_t>& moves) {
  std::string out = "[";
  for (std::size_t i = 0; i < moves.size(); ++i)
    out += (i ? ", " : "") + std::to_string(moves[i]);
  return out + "]";
}

void validate_agents(const game_model& m) {
  for (std::size_t i = 0; i < m.agents.size(); ++i) {
    const std::string place = "agents[" + std::to_string(i) + "]";
    if (m.agents[i] < 0 || m.agents[i] > lexer_formula::max_agent)
      throw model_error(place + ": agent " + std::to_string(m.agents[i]) +
                        " is not a number from 0 to " +
                        std::to_string(lexer_formula::max_agent));
    // Comparing neighbours is enough: a strictly ascending list has no duplicates anywhere.
    if (i > 0 && m.agents[i] <= m.agents[i - 1])
      throw model_error(place + ": agents must be ascending and distinct, " +
                        "but " + std::to_string(m.agents[i]) + " follows " +
                        std::to_string(m.agents[i - 1]));
  }
  // An empty name list is accepted and means that agents go by number; otherwise the names pair
  // with agents by position.
  if (!m.agent_names.empty() && m.agent_names.size() != m.agents.size())
    throw model_error("agent_names: " + std::to_string(m.agent_names.size()) +
                      " names for " + std::to_string(m.agents.size()) +
                      " agents");
  for (std::size_t i = 0; i < m.agent_names.size(); ++i) {
    const std::string& name = m.agent_names[i];
    // The casts matter because the cctype functions are undefined for negative char values, which
    // bytes above 127 can be.
    const bool is_name =
        !name.empty() && std::isalpha(static_cast<unsigned char>(name[0])) &&
        std::all_of(name.begin(), name.end(), [](char c) {
          return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
        });
    // The count includes the name itself, so only a value above 1 means a duplicate.
    if (!is_name || std::count(m.agent_names.begin(), m.agent_names.end(), name) > 1)
      throw model_error("agent_names[" + std::to_string(i) + "]: \"" + name +
                        "\" is not a name (a letter, then letters, digits "
                        "and '_') given once");
  }
}

void validate_propositions(const game_model& m) {
  std::set<std::string> seen;
  for (std::size_t i = 0; i < m.propositions.size(); ++i) {
    const std::string place = "propositions[" + std::to_string(i) + "]";
    const std::string& p = m.propositions[i];
    if (!is_proposition_name(p))
      throw model_error(place + ": \"" + p +
                        "\" is not a proposition name (a lowercase letter, "
                        "then lowercase letters, digits and '_')");
    if (!seen.insert(p).second)
      throw model_error(place + ": \"" + p + "\" is listed twice");
  }
}

void validate_state(const game_model& m, std::size_t s) {
  const model_state& st = m.states[s];
  const std::string place = state_place(s);
  for (std::size_t i = 0; i < st.true_propositions.size(); ++i) {
    std::size_t p = st.true_propositions[i];
    // The range check comes first because the next message uses p to index the propositions.
    if (p >= m.propositions.size())
      throw model_error(place + ".true[" + std::to_string(i) +
                        "]: proposition number " + std::to_string(p) +
                        " is out of range");
    // Strict ascent is required, so a smaller index after a larger one is refused as well as a
    // repeated one.
    if (i > 0 && p <= st.true_propositions[i - 1])
      throw model_error(place + ".true[" + std::to_string(i) + "]: \"" +
                        m.propositions[p] + "\" is listed twice");
  }
  if (st.moves.size() != m.agents.size())
    throw model_error(place + ".moves: " + std::to_string(st.moves.size()) +
                      " move counts for " + std::to_string(m.agents.size()) +
                      (m.agents.size() == 1 ? " agent" : " agents"));
  // A zero count has to be caught before the product is taken: it would make the product 0, which
  // an empty successor list would match.
  for (std::size_t i = 0; i < st.moves.size(); ++i)
    if (st.moves[i] == 0)
      throw model_error(place + ".moves[" + std::to_string(i) +
                        "]: an agent needs at least one move");
  // With no agents the product is 1, so such a state needs exactly one successor. A result equal
  // to the cap may be saturated, hence the "more than" in the message.
  std::uint64_t vectors = move_vector_count(st.moves);
  if (vectors != st.next.size())
    throw model_error(place + ".next: " + std::to_string(st.next.size()) +
                      (st.next.size() == 1 ? " entry" : " entries") +
                      ", but the moves " + moves_text(st.moves) +
                      " give " +
                      (vectors == vector_count_cap ? "more than " : "") +
                      std::to_string(vectors) +
                      (vectors == 1 ? " move vector" : " move vectors"));
  for (std::size_t i = 0; i < st.next.size(); ++i)
    if (st.next[i] >= m.states.size())
      throw model_error(place + ".next[" + std::to_string(i) +
                        "]: " + out_of_range_text(st.next[i], m));
}

} // namespace

// Dividing the cap before multiplying keeps the product from overflowing: at count 2^61 and m = 4,
// the limit is 2^60, so the result becomes the cap 2^62. The test for zero guards the division,
// and a zero move count makes the result 0.
std::uint64_t move_vector_count(const std::vector<std::uint64_t>& moves) {
  std::uint64_t count = 1;
  for (std::uint64_t m : moves)
    count = m != 0 && count > vector_count_cap / m
                ? vector_count_cap
                : std::min(count * m, vector_count_cap);
  return count;
}

// Peels off digits from the last agent to the first. For moves [2, 3] and index 5, 5 % 3 = 2 and 5
// / 3 = 1, then 1 % 2 = 1, giving [1, 2]. Every move count must be nonzero, and an index at or
// beyond the product loses its excess, as the final quotient is dropped.
std::vector<std::uint64_t> move_vector_at(const std::vector<std::uint64_t>& moves,
                                          std::uint64_t index) {
  std::vector<std::uint64_t> vector(moves.size());
  for (std::size_t i = moves.size(); i-- > 0;) {
    vector[i] = index % moves[i];
    index /= moves[i];
  }
  return vector;
}

// Explicit character ranges keep the answer independent of the C locale.
bool is_proposition_name(const std::string& text) {
  if (text.empty() || text[0] < 'a' || text[0] > 'z')
    return false;
  for (char c : text)
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'))
      return false;
  return true;
}

// The order matters: state checks index the propositions and compare sizes with the agents, and
// the range message needs a nonempty state list.
void validate(const game_model& m) {
  validate_agents(m);
  validate_propositions(m);
  if (m.states.empty())
    throw model_error("states: a model needs at least one state");
  if (m.initial >= m.states.size())
    throw model_error("initial: " + out_of_range_text(m.initial, m));
  for (std::size_t s = 0; s < m.states.size(); ++s)
    validate_state(m, s);
}

} // namespace vorn::model
