#include "formula/Parser_formula.hpp"

#include "formula/Formula_factory.hpp"
#include "formula/Lexer_formula.hpp"

#include <optional>
#include <vector>

namespace vorn::Parser_formula {
namespace {

using Lexer_formula::token;
using Lexer_formula::token_kind;

// What the grammar could take where it failed, as a reader is told.
constexpr const char* operand_start =
    "a proposition, \"~\", \"(\" or \"<<\"";
constexpr const char* after_formula_list =
    "\"/\\\", \"\\/\", \"->\", \";\" or the end of the text";
constexpr const char* after_parenthesised =
    "\"/\\\", \"\\/\", \"->\" or \")\"";
constexpr const char* after_until_left =
    "\"/\\\", \"\\/\", \"->\" or \"U\"";

class parser {
public:
  parser(std::string_view text, formula_factory& formulas)
      : lexer_(text), formulas_(formulas) {}

  formula_set parse_formula_list() {
    std::vector<formula> list{parse_formula()};
    while (accept(token_kind::SEMICOLON))
      list.push_back(parse_formula());
    expect(token_kind::END_OF_TEXT, after_formula_list);
    // The last formula of the list is inserted first.
    formula_set set;
    for (auto it = list.rbegin(); it != list.rend(); ++it)
      set = set.insert(*it);
    return set;
  }

  // The same list, each formula cut into its top-level conjuncts.
  std::vector<conjunct> parse_conjunct_list() {
    std::vector<conjunct> list;
    parse_formula_split(list);
    while (accept(token_kind::SEMICOLON))
      parse_formula_split(list);
    expect(token_kind::END_OF_TEXT, after_formula_list);
    return list;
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
    consumed_end_ = t.end;
    ahead_.reset();
    return t;
  }
  bool accept(token_kind k) {
    if (peek().kind != k)
      return false;
    take();
    return true;
  }
  void expect(token_kind k, const char* expected) {
    if (!accept(k))
      throw Syntax_error(peek().start, expected);
  }

  formula checked(formula f) const {
    if (f.depth() > max_nesting)
      throw Nesting_limit(consumed_end_);
    return f;
  }

  // formula := disjunction [ "->" formula ], grouping to the right. The right
  // operands are collected first so that long chains need no recursion.
  formula parse_formula() { return finish_formula(parse_conjunction()); }

  // The rest of a formula whose first conjunction is read.
  formula finish_formula(formula first_conjunction) {
    std::vector<formula> parts{finish_disjunction(first_conjunction)};
    while (accept(token_kind::IMPLIES))
      parts.push_back(parse_disjunction());
    formula f = parts.back();
    for (std::size_t i = parts.size() - 1; i-- > 0;)
      f = checked(formula::disjunction(checked(formula::neg(parts[i])), f));
    return f;
  }

  formula parse_disjunction() { return finish_disjunction(parse_conjunction()); }

  formula finish_disjunction(formula f) {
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
    depth_guard(std::uint32_t& d, std::size_t at) : depth(d) {
      if (++depth > max_nesting)
        throw Nesting_limit(at);
    }
    ~depth_guard() { --depth; }
    std::uint32_t& depth;
  };

  formula parse_operand() {
    depth_guard guard(depth_, consumed_end_);
    return parse_operand_from(take());
  }

  // The operand that starts with t, just read.
  formula parse_operand_from(const token& t) {
    switch (t.kind) {
    case token_kind::PROP:
      return formulas_.prop(t.name);
    case token_kind::LPAR: {
      formula f = parse_formula();
      expect(token_kind::RPAR, after_parenthesised);
      return f;
    }
    case token_kind::NEG:
      return checked(formula::neg(parse_operand()));
    case token_kind::LANGLE:
      return parse_coalition_operand();
    default:
      throw Syntax_error(t.start, operand_start);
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
      expect(token_kind::UNTIL, after_until_left);
      return checked(formula::until(coalition, first, parse_operand()));
    }
    default:
      throw Syntax_error(peek().start, "\"X\", \"G\", \"F\" or a formula");
    }
  }

  // [ AGENT { "," AGENT } ] ">>"; the last written agent is inserted first.
  agent_set parse_agents() {
    std::vector<agent> agents;
    if (peek().kind == token_kind::AGENT) {
      agents.push_back(take().number);
      while (accept(token_kind::COMMA)) {
        if (peek().kind != token_kind::AGENT)
          throw Syntax_error(peek().start, "an agent number");
        agents.push_back(take().number);
      }
    }
    expect(token_kind::RANGLE,
           agents.empty() ? "an agent number or \">>\"" : "\",\" or \">>\"");
    agent_set set;
    for (auto it = agents.rbegin(); it != agents.rend(); ++it)
      set = set.insert(*it);
    return set;
  }

  // parse_formula, appending its top-level conjuncts to parts: when it is
  // a conjunction at its top, its conjuncts (flattened through parentheses),
  // otherwise itself. The tokens are read in the same order as by
  // parse_formula, so a text fails in the same way.
  formula parse_formula_split(std::vector<conjunct>& parts) {
    const std::size_t mark = parts.size();
    // Where the formula is written: its first part may start inside a
    // parenthesis that the formula's text includes.
    std::size_t begin = 0;
    formula f = parse_conjunction_split(parts, begin);
    const token_kind after = peek().kind;
    if (after != token_kind::OR && after != token_kind::IMPLIES)
      return f;
    f = finish_formula(f);
    parts.resize(mark);
    parts.push_back({begin, consumed_end_, f});
    return f;
  }

  // begin: where the first operand is written.
  formula parse_conjunction_split(std::vector<conjunct>& parts,
                                  std::size_t& begin) {
    formula f = parse_operand_split(parts, begin);
    std::size_t later = 0;
    while (accept(token_kind::AND))
      f = checked(formula::conjunction(f, parse_operand_split(parts, later)));
    return f;
  }

  // An operand; one in parentheses around a conjunction gives its
  // conjuncts, any other is one part, with its parentheses.
  formula parse_operand_split(std::vector<conjunct>& parts,
                              std::size_t& begin) {
    depth_guard guard(depth_, consumed_end_);
    const token t = take();
    begin = t.start;
    if (t.kind != token_kind::LPAR) {
      formula f = parse_operand_from(t);
      parts.push_back({t.start, consumed_end_, f});
      return f;
    }
    const std::size_t mark = parts.size();
    formula f = parse_formula_split(parts);
    expect(token_kind::RPAR, after_parenthesised);
    if (parts.size() == mark + 1)
      parts.back() = {t.start, consumed_end_, f};
    return f;
  }

  Lexer_formula::lexer lexer_;
  formula_factory& formulas_;
  std::optional<token> ahead_;
  std::uint32_t depth_ = 0;
  std::size_t consumed_end_ = 0; // just past the last token taken
};

} // namespace

formula_set parse(std::string_view text, formula_factory& formulas) {
  return parser(text, formulas).parse_formula_list();
}

std::vector<conjunct> parse_conjuncts(std::string_view text,
                                      formula_factory& formulas) {
  return parser(text, formulas).parse_conjunct_list();
}

} // namespace vorn::Parser_formula
