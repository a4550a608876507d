/*
 * Splits text into tokens, one per call of token_at, for vorn's own language and the extended one.
 * In the extended language read_token first tries read_extended_token and falls back to
 * read_vorn_token when that finds nothing, so signs such as ~ work in both. The readers share pos
 * and leave it after the token. Nothing else is remembered between calls, so the caller must say
 * whether it is inside a coalition, where the extended language reads letters as agent names.
 */
#include "formula/Lexer_formula.hpp"

#include <optional>

namespace vorn::lexer_formula {
namespace {

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_lower(char c) { return c >= 'a' && c <= 'z'; }
bool is_letter(char c) { return is_lower(c) || (c >= 'A' && c <= 'Z'); }
bool is_word_part(char c) { return is_letter(c) || is_digit(c) || c == '_'; }

token read_number(std::string_view text, std::size_t& pos) {
  const std::size_t start = pos;
  agent value = 0;
  bool too_big = false;
  while (pos < text.size() && is_digit(text[pos])) {
    int d = text[pos++] - '0';
    // Tested before the multiplication, so value cannot pass max_agent. With a limit of 25 and
    // value 2, digit 5 is taken, since (25 - 5) / 10 is 2, and digit 6 is not, since (25 - 6) / 10
    // is 1.
    if (value > (max_agent - d) / 10)
      too_big = true;
    else
      value = value * 10 + d;
  }
  // Waits for the last digit, so that the error spans the whole number.
  if (too_big)
    throw Agent_out_of_range(start, pos);
  return {token_kind::AGENT, value, {}};
}

token read_name(std::string_view text, std::size_t& pos) {
  std::size_t start = pos;
  while (pos < text.size() && (is_lower(text[pos]) || is_digit(text[pos])))
    ++pos;
  return {token_kind::PROP, 0, text.substr(start, pos - start)};
}

// A two-character token whose second character must follow.
token pair(std::string_view text, std::size_t& pos, char second,
           token_kind k) {
  if (pos + 1 >= text.size() || text[pos + 1] != second)
    throw Error(pos);
  pos += 2;
  return {k, 0, {}};
}

// A proposition, true or false, or an agent's name in a coalition, of the
// extended language.
token read_word(std::string_view text, std::size_t& pos, bool in_coalition) {
  const std::size_t start = pos;
  if (!in_coalition && !is_lower(text[pos]))
    throw Error(pos);
  while (pos < text.size() &&
         (in_coalition ? is_word_part(text[pos])
                       : is_lower(text[pos]) || is_digit(text[pos]) ||
                             text[pos] == '_'))
    ++pos;
  const std::string_view word = text.substr(start, pos - start);
  // Comes before the tests for true and false, so either word can name an agent.
  if (in_coalition)
    return {token_kind::AGENT_NAME, 0, word};
  if (word == "true")
    return {token_kind::TOP, 0, {}};
  if (word == "false")
    return {token_kind::BOTTOM, 0, {}};
  return {token_kind::PROP, 0, word};
}

// Where the extended language has a token of its own at pos, reads it.
std::optional<token> read_extended_token(std::string_view text,
                                         std::size_t& pos,
                                         bool in_coalition) {
  const char c = text[pos];
  const std::string_view rest = text.substr(pos);
  auto take = [&](std::size_t length, token_kind k) {
    pos += length;
    return token{k, 0, {}};
  };
  // In a coalition capitals count too, so X or T starts a name there; outside, they go on to be
  // read as operators and constants.
  if (is_letter(c) && (in_coalition || is_lower(c)))
    return read_word(text, pos, in_coalition);
  // These must come before the fallback, where "<" needs a second "<" after it and throws
  // otherwise.
  if (rest.starts_with("<->") || rest.starts_with("<=>"))
    return take(3, token_kind::EQUIVALENT);
  if (rest.starts_with("=>"))
    return take(2, token_kind::IMPLIES);
  // Tested before the single signs; otherwise && would give two AND tokens.
  if (rest.starts_with("&&") || rest.starts_with("||"))
    return take(2, c == '&' ? token_kind::AND : token_kind::OR);
  switch (c) {
  case '!': return take(1, token_kind::NEG);
  case '&': return take(1, token_kind::AND);
  case '|': return take(1, token_kind::OR);
  case 'T': return take(1, token_kind::TOP);
  case 'A': return take(1, token_kind::ALL_PATHS);
  case 'E': return take(1, token_kind::SOME_PATH);
  // pos has not moved, so read_vorn_token starts at the same character.
  default: return std::nullopt;
  }
}

token read_vorn_token(std::string_view text, std::size_t& pos);

// The token that starts at pos, which is not a blank.
token read_token(std::string_view text, std::size_t& pos, syntax language,
                 bool in_coalition) {
  // read_extended_token looks at text[pos] at once, so the end of the text has to go to
  // read_vorn_token.
  if (pos < text.size() && language == syntax::extended)
    if (std::optional<token> t = read_extended_token(text, pos, in_coalition))
      return *t;
  return read_vorn_token(text, pos);
}

// The token of vorn's own language that starts at pos.
token read_vorn_token(std::string_view text, std::size_t& pos) {
  // pos stays where it is, so further calls keep giving END_OF_TEXT.
  if (pos >= text.size())
    return {token_kind::END_OF_TEXT, 0, {}};
  char c = text[pos];
  if (is_digit(c))
    return read_number(text, pos);
  if (is_lower(c))
    return read_name(text, pos);
  token_kind single;
  // Capitals are tokens of one character whatever follows, so Fp is EVENTUALLY and then the
  // proposition p.
  switch (c) {
  case 'F':
    single = token_kind::EVENTUALLY;
    break;
  case 'G': single = token_kind::ALWAYS; break;
  case 'U': single = token_kind::UNTIL; break;
  case 'X': single = token_kind::NEXT; break;
  case '~': single = token_kind::NEG; break;
  case ',':
    single = token_kind::COMMA;
    break;
  case ';':
    single = token_kind::SEMICOLON;
    break;
  case '(': single = token_kind::LPAR; break;
  case ')': single = token_kind::RPAR; break;
  case '-': return pair(text, pos, '>', token_kind::IMPLIES);
  case '<': return pair(text, pos, '<', token_kind::LANGLE);
  case '>': return pair(text, pos, '>', token_kind::RANGLE);
  case '/': return pair(text, pos, '\\', token_kind::AND);
  case '\\': return pair(text, pos, '/', token_kind::OR);
  default: throw Error(pos);
  }
  ++pos;
  return {single, 0, {}};
}

} // namespace

token token_at(std::string_view text, std::size_t& pos, syntax language,
               bool in_coalition) {
  // A carriage return is not a blank: it ends in Error in both languages.
  while (pos < text.size() && is_blank(text[pos]))
    ++pos;
  // Taken after the blanks, so start and end bound the token alone; for END_OF_TEXT both are the
  // size of the text.
  const std::size_t start = pos;
  token t = read_token(text, pos, language, in_coalition);
  t.start = start;
  t.end = pos;
  return t;
}

} // namespace vorn::lexer_formula
