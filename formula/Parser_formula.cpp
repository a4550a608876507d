#include "formula/Parser_formula.hpp"

#include "formula/Lexer_formula.hpp"

#include <optional>
#include <vector>

namespace vorn::Parser_formula {
namespace {

using Lexer_formula::token;
using Lexer_formula::token_kind;

class parser {
public:
  explicit parser(std::string_view text) : lexer_(text) {}

  formula_set parse_formula_list() {
    std::vector<formula> list{parse_formula()};
    while (accept(token_kind::SEMICOLON))
      list.push_back(parse_formula());
    expect(token_kind::END_OF_TEXT);
    // The last formula of the list is inserted first.
    formula_set set;
    for (auto it = list.rbegin(); it != list.rend(); ++it)
      set = set.insert(*it);
    return set;
  }

private:
  // The next token, read from the text only now if it was not read before.
  const token& peek() {
    if (!ahead_)
      ahead_ = lexer_.next();
    return *ahead_;
  }
  token take() {
    token t = peek();
    ahead_.reset();
    return t;
  }
  bool accept(token_kind k) {
    if (peek().kind != k)
      return false;
    ahead_.reset();
    return true;
  }
  void expect(token_kind k) {
    if (!accept(k))
      throw Syntax_error(peek().start);
  }

  static formula checked(formula f) {
    if (f.depth() > max_nesting)
      throw Nesting_limit();
    return f;
  }

  // formula := disjunction [ "->" formula ], grouping to the right. The right
  // operands are collected first so that long chains need no recursion.
  formula parse_formula() {
    std::vector<formula> parts{parse_disjunction()};
    while (accept(token_kind::IMPLIES))
      parts.push_back(parse_disjunction());
    formula f = parts.back();
    for (std::size_t i = parts.size() - 1; i-- > 0;)
      f = checked(formula::disjunction(checked(formula::neg(parts[i])), f));
    return f;
  }

  formula parse_disjunction() {
    formula f = parse_conjunction();
    while (accept(token_kind::OR))
      f = checked(formula::disjunction(f, parse_conjunction()));
    return f;
  }

  formula parse_conjunction() {
    formula f = parse_operand();
    while (accept(token_kind::AND))
      f = checked(formula::conjunction(f, parse_operand()));
    return f;
  }

  struct depth_guard {
    explicit depth_guard(std::uint32_t& d) : depth(d) {
      if (++depth > max_nesting)
        throw Nesting_limit();
    }
    ~depth_guard() { --depth; }
    std::uint32_t& depth;
  };

  formula parse_operand() {
    depth_guard guard(depth_);
    token t = take();
    switch (t.kind) {
    case token_kind::PROP:
      return formula::prop(t.name);
    case token_kind::LPAR: {
      formula f = parse_formula();
      expect(token_kind::RPAR);
      return f;
    }
    case token_kind::NEG:
      return checked(formula::neg(parse_operand()));
    case token_kind::LANGLE:
      return parse_coalition_operand();
    default:
      throw Syntax_error(t.start);
    }
  }

  // After "<<": the agent list, ">>", then the operator that follows.
  formula parse_coalition_operand() {
    agent_set coalition = parse_agents();
    switch (peek().kind) {
    case token_kind::NEXT:
      take();
      return checked(formula::next(coalition, parse_operand()));
    case token_kind::ALWAYS:
      take();
      return checked(formula::always(coalition, parse_operand()));
    case token_kind::EVENTUALLY:
      take();
      return checked(formula::eventually(coalition, parse_operand()));
    case token_kind::PROP:
    case token_kind::NEG:
    case token_kind::LPAR:
    case token_kind::LANGLE: {
      formula first = parse_formula();
      expect(token_kind::UNTIL);
      return checked(formula::until(coalition, first, parse_operand()));
    }
    default:
      throw Syntax_error(peek().start);
    }
  }

  // [ AGENT { "," AGENT } ] ">>"; the last written agent is inserted first.
  agent_set parse_agents() {
    std::vector<agent> agents;
    if (peek().kind == token_kind::AGENT) {
      agents.push_back(take().number);
      while (accept(token_kind::COMMA)) {
        if (peek().kind != token_kind::AGENT)
          throw Syntax_error(peek().start);
        agents.push_back(take().number);
      }
    }
    expect(token_kind::RANGLE);
    agent_set set;
    for (auto it = agents.rbegin(); it != agents.rend(); ++it)
      set = set.insert(*it);
    return set;
  }

  Lexer_formula::lexer lexer_;
  std::optional<token> ahead_;
  std::uint32_t depth_ = 0;
};

} // namespace

formula_set parse(std::string_view text) {
  return parser(text).parse_formula_list();
}

} // namespace vorn::Parser_formula
