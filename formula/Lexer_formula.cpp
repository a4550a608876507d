#include "formula/Lexer_formula.hpp"

namespace vorn::Lexer_formula {
namespace {

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_lower(char c) { return c >= 'a' && c <= 'z'; }

token read_number(std::string_view text, std::size_t& pos) {
  const std::size_t start = pos;
  agent value = 0;
  bool too_big = false;
  while (pos < text.size() && is_digit(text[pos])) {
    int d = text[pos++] - '0';
    if (value > (max_agent - d) / 10)
      too_big = true;
    else
      value = value * 10 + d;
  }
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

// The token that starts at pos, which is not a blank.
token read_token(std::string_view text, std::size_t& pos) {
  if (pos >= text.size())
    return {token_kind::END_OF_TEXT, 0, {}};
  char c = text[pos];
  if (is_digit(c))
    return read_number(text, pos);
  if (is_lower(c))
    return read_name(text, pos);
  token_kind single;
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

token token_at(std::string_view text, std::size_t& pos) {
  while (pos < text.size() && is_blank(text[pos]))
    ++pos;
  const std::size_t start = pos;
  token t = read_token(text, pos);
  t.start = start;
  t.end = pos;
  return t;
}

} // namespace vorn::Lexer_formula
