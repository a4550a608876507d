/*
 * Parses CL problem text by recursive descent over one cursor. Decisions are made on
 * next_token_char, which skips blanks and peeks at a character without consuming it; advance then
 * steps over it and keeps line and column in step. A syntax error is thrown as a stop from
 * whatever depth it is met and turned into a return value by read_cl_problem, so the clauses read
 * up to then are dropped.
 */
#include "problems/Cl_reader.hpp"

#include <cstdio>

namespace vorn::problems {
namespace {

// These tests compare plain ranges, so the locale plays no part and bytes above 0x7F match none of
// them.
bool is_blank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' ||
         c == '\v';
}
bool is_letter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_name_char(char c) { return is_letter(c) || is_digit(c) || c == '_'; }

// Thrown inside the reader only; read_cl_problem returns it.
struct stop {
  cl_syntax_error error;
};

class reader {
public:
  explicit reader(std::string_view text) : text_(text) {}

  // A separator is always followed by another clause, so "a;." holds two: a, and the empty clause.
  // A text without the final "." fails at its end.
  cl_problem problem() {
    cl_problem p;
    while (true) {
      p.clauses.push_back(clause());
      char c = next_token_char();
      if (c == '.')
        return p;
      if (c != ';')
        fail("expected ';' or '.' after a clause");
      advance();
    }
  }

private:
  cl_clause clause() {
    cl_clause c;
    char first = next_token_char();
    if (first == '(') {
      initial_mark();
      c.kind = cl_clause_kind::initial;
      c.literals = literals();
      return c;
    }
    if (ends_clause(first))
      return c; // the empty clause
    // The first literal may open a plain clause or a condition; only the token after it tells
    // which, so it is read before it is filed.
    cl_literal l = literal();
    char after = next_token_char();
    if (after == '&' || after == '-') {
      c.condition.push_back(std::move(l));
      while (next_token_char() == '&') {
        advance();
        c.condition.push_back(literal());
      }
      arrow();
      modality(c);
      c.literals = literals();
      return c;
    }
    c.literals.push_back(std::move(l));
    more_literals(c.literals);
    return c;
  }

  // "(i)", blanks allowed between its characters.
  void initial_mark() {
    advance(); // "("
    if (next_token_char() != 'i')
      fail("expected 'i' after '(' (an initial clause starts with \"(i)\")");
    advance();
    if (next_token_char() != ')')
      fail("expected ')' after \"(i\"");
    advance();
  }

  void arrow() {
    // Both characters are checked before either is consumed, with the bound tested first. They
    // must be adjacent: "- >" is refused.
    if (next_token_char() != '-' || pos_ + 1 >= text_.size() ||
        text_[pos_ + 1] != '>')
      fail("expected '&' or \"->\" after the literal of a condition");
    advance();
    advance();
  }

  // "[A]" or "<A>".
  void modality(cl_clause& c) {
    char open = next_token_char();
    if (open != '[' && open != '<')
      fail("expected '[' or '<' after \"->\"");
    const char close = open == '[' ? ']' : '>';
    c.kind = open == '[' ? cl_clause_kind::can_force
                         : cl_clause_kind::cannot_prevent;
    advance();
    // The empty coalition is accepted only here; after a comma a number is required, so "[1,]"
    // fails.
    if (next_token_char() == close) {
      advance();
      return;
    }
    while (true) {
      c.coalition.push_back(agent_number());
      char sep = next_token_char();
      if (sep != ',' && sep != close)
        fail(std::string("expected ',' or '") + close +
             "' after an agent number");
      advance();
      if (sep == close)
        return;
    }
  }

  cl_agent agent_number() {
    if (!is_digit(next_token_char()))
      fail("expected an agent number");
    // Saved before the digits are consumed, so that the error points at the start of the number,
    // not past it.
    const std::size_t line = line_, column = column_;
    cl_agent value = 0;
    bool too_big = false;
    while (pos_ < text_.size() && is_digit(text_[pos_])) {
      int digit = text_[pos_] - '0';
      // Tests value * 10 + digit against the maximum without computing it, so nothing overflows.
      // After 461168601842738790 the digit 3 still fits, but 4 lowers the bound to ...789 and is
      // too big. The remaining digits are consumed all the same.
      if (value > (max_cl_agent - digit) / 10)
        too_big = true;
      else
        value = value * 10 + digit;
      advance();
    }
    if (too_big)
      throw stop{{line, column,
                  "agent number above " + std::to_string(max_cl_agent)}};
    return value;
  }

  // Literals up to the end of the clause, possibly none.
  std::vector<cl_literal> literals() {
    std::vector<cl_literal> ls;
    if (ends_clause(next_token_char()))
      return ls;
    ls.push_back(literal());
    more_literals(ls);
    return ls;
  }

  void more_literals(std::vector<cl_literal>& ls) {
    while (next_token_char() == '|') {
      advance();
      ls.push_back(literal());
    }
  }

  cl_literal literal() {
    cl_literal l;
    if (next_token_char() == '~') {
      l.negated = true;
      advance();
    }
    if (!is_letter(next_token_char()))
      fail(l.negated ? "expected a name after '~'" : "expected a literal");
    // Taken after blanks are skipped, so "~ a" reads as ~a. The loop looks at text_ directly
    // because next_token_char would skip blanks and join "a b" into one name.
    std::size_t begin = pos_;
    while (pos_ < text_.size() && is_name_char(text_[pos_]))
      advance();
    l.name = std::string(text_.substr(begin, pos_ - begin));
    return l;
  }

  bool ends_clause(char c) const { return c == ';' || c == '.'; }

  // Skips blanks; the character there, or '\0' at the end of the text (a
  // NUL byte in the text is reported as such, see found()).
  char next_token_char() {
    // The '\0' given at the end matches no token, so callers run into their own error branch
    // there.
    while (pos_ < text_.size() && is_blank(text_[pos_]))
      advance();
    return pos_ < text_.size() ? text_[pos_] : '\0';
  }

  // Needs pos_ to be inside the text. It is the only place that moves pos_, which keeps the
  // reported position right.
  void advance() {
    if (text_[pos_] == '\n') {
      ++line_;
      column_ = 1;
    } else {
      ++column_;
    }
    ++pos_;
  }

  // Describes the byte at pos_, so blanks must have been skipped before fail is called.
  std::string found() const {
    if (pos_ >= text_.size())
      return "the end of the file";
    unsigned char c = static_cast<unsigned char>(text_[pos_]);
    if (c >= 0x21 && c < 0x7F)
      return std::string("'") + static_cast<char>(c) + "'";
    char buf[16];
    std::snprintf(buf, sizeof buf, "byte 0x%02X", c);
    return buf;
  }

  [[noreturn]] void fail(const std::string& expected) {
    throw stop{{line_, column_, expected + ", found " + found()}};
  }

  std::string_view text_;
  std::size_t pos_ = 0;
  std::size_t line_ = 1;
  std::size_t column_ = 1;
};

} // namespace

std::string describe(const cl_syntax_error& e) {
  return "line " + std::to_string(e.line) + ", column " +
         std::to_string(e.column) + ": " + e.message;
}

std::variant<cl_problem, cl_syntax_error> read_cl_problem(std::string_view text) {
  try {
    return reader(text).problem();
  } catch (const stop& s) {
    return s.error;
  }
}

} // namespace vorn::problems
