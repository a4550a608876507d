#include "formula/Parser_formula.hpp"

#include "formula/Formula_factory.hpp"
#include "formula/Lexer_formula.hpp"

#include <optional>
#include <string>
#include <vector>

namespace vorn::parser_formula {
namespace {

using lexer_formula::token;
using lexer_formula::token_kind;

// What the grammar could take where it failed, as a reader of vorn's own
// language is told.
constexpr const char* operand_start =
    "a proposition, \"~\", \"(\" or \"<<\"";
constexpr const char* after_formula_list =
    "\"/\\\", \"\\/\", \"->\", \";\" or the end of the text";
constexpr const char* after_parenthesised =
    "\"/\\\", \"\\/\", \"->\" or \")\"";
constexpr const char* after_until_left =
    "\"/\\\", \"\\/\", \"->\" or \"U\"";

// What a token is called in a message of the extended language.
std::string quoted(std::string_view text, const token& t) {
  if (t.kind == token_kind::END_OF_TEXT)
    return "the end of the text";
  return "'" + std::string(text.substr(t.start, t.end - t.start)) + "'";
}

class parser {
public:
  parser(std::string_view text, formula_factory& formulas,
         const extended_reading* extended = nullptr)
      : text_(text),
        lexer_(text, extended ? lexer_formula::syntax::extended
                              : lexer_formula::syntax::vorn),
        formulas_(formulas), extended_(extended) {}

  formula_set parse_formula_list() {
    std::vector<formula> list{parse_formula()};
    while (accept(token_kind::SEMICOLON))
      list.push_back(parse_formula());
    expect(token_kind::END_OF_TEXT, after_formula_list, end_expected());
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
    expect(token_kind::END_OF_TEXT, after_formula_list, end_expected());
    return list;
  }

private:
  // The next token, read from the text only now if it was not read before
  // (in_coalition: as an agent of a coalition's list).
  const token& peek(bool in_coalition = false) {
    if (!ahead_)
      ahead_ = next_token(in_coalition);
    return *ahead_;
  }

  token next_token(bool in_coalition) {
    if (!extended_)
      return lexer_.next(in_coalition);
    std::size_t at = consumed_end_;
    try {
      return lexer_.next(in_coalition);
    } catch (const lexer_formula::Error& e) {
      throw extended_reading_error(extended_reading_error::kind::lexing,
                                   e.position,
                                   "unexpected character '" +
                                       std::string(1, text_[e.position]) + "'");
    } catch (const lexer_formula::Agent_out_of_range&) {
      while (at < text_.size() && (text_[at] == ' ' || text_[at] == '\t' ||
                                   text_[at] == '\n'))
        ++at; // where the number starts
      throw extended_reading_error(extended_reading_error::kind::agent_too_large,
                                   at, "agent number too large");
    }
  }

  // Refuses the next token, saying what was expected there: in the words of
  // each language (the extended one also names the token before).
  [[noreturn]] void refuse(const char* vorn_expected, const char* expected) {
    const token& t = peek();
    if (!extended_)
      throw Syntax_error(t.start, vorn_expected);
    std::string message = std::string("expected ") + expected;
    if (last_taken_)
      message += " after " + quoted(text_, *last_taken_);
    throw extended_reading_error(extended_reading_error::kind::parsing,
                                 t.start, message);
  }
  token take() {
    token t = peek();
    consumed_end_ = t.end;
    ahead_.reset();
    before_ = last_taken_;
    last_taken_ = t;
    return t;
  }
  bool accept(token_kind k) {
    if (peek().kind != k)
      return false;
    take();
    return true;
  }
  void expect(token_kind k, const char* vorn_expected, const char* expected) {
    if (!accept(k))
      refuse(vorn_expected, expected);
  }

  formula checked(formula f) const {
    if (f.depth() > max_nesting)
      throw Nesting_limit(consumed_end_);
    return f;
  }

  // formula := implication { "<->" implication }, grouping to the left;
  // f <-> g is (f -> g) /\ (g -> f). Only the extended language has "<->".
  formula parse_formula() { return finish_formula(parse_conjunction()); }

  // The rest of a formula whose first conjunction is read.
  formula finish_formula(formula first_conjunction) {
    formula f = finish_implication(first_conjunction);
    while (accept(token_kind::EQUIVALENT)) {
      const formula g = finish_implication(parse_conjunction());
      f = checked(formula::conjunction(implication(f, g), implication(g, f)));
    }
    return f;
  }

  formula implication(formula f, formula g) const {
    return checked(formula::disjunction(checked(formula::neg(f)), g));
  }

  // implication := disjunction [ "->" implication ], grouping to the right.
  // The right operands are collected first so that long chains need no
  // recursion.
  formula finish_implication(formula first_conjunction) {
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
      expect(token_kind::RPAR, after_parenthesised, "')'");
      return f;
    }
    case token_kind::NEG:
      return checked(formula::neg(parse_operand()));
    case token_kind::LANGLE:
      return parse_coalition_operand();
    case token_kind::TOP:
      return formulas_.top();
    case token_kind::BOTTOM:
      return checked(formula::neg(formulas_.top()));
    case token_kind::ALL_PATHS:
      return parse_path_operand(agent_set{});
    case token_kind::SOME_PATH:
      return parse_path_operand(extended_->everyone);
    case token_kind::NEXT:
    case token_kind::ALWAYS:
    case token_kind::EVENTUALLY:
    case token_kind::UNTIL:
      if (extended_)
        throw extended_reading_error(
            extended_reading_error::kind::parsing, t.start,
            quoted(text_, t) + " needs a coalition before it (such as <<1>>" +
                std::string(text_.substr(t.start, 1)) + " or A" +
                std::string(text_.substr(t.start, 1)) + ")");
      throw Syntax_error(t.start, operand_start);
    default:
      ahead_ = t; // refused where it stands
      last_taken_ = before_;
      refuse(operand_start, "a formula");
    }
  }

  // X, G or F and its operand, for the coalition given; none when the next
  // token is none of them.
  std::optional<formula> parse_next_always_eventually(const agent_set& coalition) {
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
    default:
      return std::nullopt;
    }
  }

  // After CTL's A or E: X, G or F and an operand, or (f U g), for the
  // coalition given.
  formula parse_path_operand(const agent_set& coalition) {
    if (std::optional<formula> f = parse_next_always_eventually(coalition))
      return *f;
    switch (peek().kind) {
    case token_kind::LPAR: {
      take();
      formula first = parse_formula();
      expect(token_kind::UNTIL, after_until_left, "'U'");
      formula second = parse_formula();
      expect(token_kind::RPAR, after_parenthesised, "')'");
      return checked(formula::until(coalition, first, second));
    }
    default:
      refuse("\"X\", \"G\", \"F\" or \"(\"", "X, G, F or '('");
    }
  }

  // After "<<": the agent list, ">>", then the operator that follows.
  formula parse_coalition_operand() {
    agent_set coalition = parse_agents();
    if (std::optional<formula> f = parse_next_always_eventually(coalition))
      return *f;
    switch (peek().kind) {
    case token_kind::LPAR:
      if (extended_)
        return parse_parenthesised_until(coalition);
      [[fallthrough]];
    case token_kind::PROP:
    case token_kind::NEG:
    case token_kind::LANGLE:
    case token_kind::TOP:
    case token_kind::BOTTOM:
    case token_kind::ALL_PATHS:
    case token_kind::SOME_PATH: {
      formula first = parse_formula();
      expect(token_kind::UNTIL, after_until_left, "'U'");
      return checked(formula::until(coalition, first, parse_operand()));
    }
    default:
      refuse("\"X\", \"G\", \"F\" or a formula", "X, G, F or a formula and U");
    }
  }

  // After "<<A>>" in the extended language, at "(": the field's
  // <<A>>(f U g), or as in vorn's own language an until whose left side
  // starts with a parenthesised formula, <<A>>(f) /\ g U h.
  formula parse_parenthesised_until(const agent_set& coalition) {
    depth_guard guard(depth_, consumed_end_);
    take();
    formula inner = parse_formula();
    if (accept(token_kind::UNTIL)) {
      formula right = parse_formula();
      expect(token_kind::RPAR, after_parenthesised, "')'");
      return checked(formula::until(coalition, inner, right));
    }
    expect(token_kind::RPAR, after_parenthesised, "')' or 'U'");
    while (accept(token_kind::AND))
      inner = checked(formula::conjunction(inner, parse_operand()));
    formula first = finish_formula(inner);
    expect(token_kind::UNTIL, after_until_left, "'U'");
    return checked(formula::until(coalition, first, parse_operand()));
  }

  // [ AGENT { "," AGENT } ] ">>"; the last written agent is inserted first.
  agent_set parse_agents() {
    std::vector<agent> agents;
    if (is_agent(peek(true).kind)) {
      agents.push_back(agent_of(take()));
      while (accept(token_kind::COMMA)) {
        if (!is_agent(peek(true).kind))
          refuse("an agent number", "an agent");
        agents.push_back(agent_of(take()));
      }
    }
    expect(token_kind::RANGLE,
           agents.empty() ? "an agent number or \">>\"" : "\",\" or \">>\"",
           "',' or '>>'");
    agent_set set;
    for (auto it = agents.rbegin(); it != agents.rend(); ++it)
      set = set.insert(*it);
    return set;
  }

  static bool is_agent(token_kind k) {
    return k == token_kind::AGENT || k == token_kind::AGENT_NAME;
  }

  // The number of an agent token: as written in vorn's language, through
  // the names in the extended one.
  agent agent_of(const token& t) {
    if (!extended_)
      return t.number;
    return extended_->names.agent_of(text_.substr(t.start, t.end - t.start),
                                     t.start);
  }

  // What may follow a whole formula.
  const char* end_expected() const {
    return extended_ ? "an operator, ';' or the end of the text"
                     : "the end of the text";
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
    if (after != token_kind::OR && after != token_kind::IMPLIES &&
        after != token_kind::EQUIVALENT)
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
    expect(token_kind::RPAR, after_parenthesised, "')'");
    if (parts.size() == mark + 1)
      parts.back() = {t.start, consumed_end_, f};
    return f;
  }

  std::string_view text_;
  lexer_formula::lexer lexer_;
  formula_factory& formulas_;
  const extended_reading* extended_;
  std::optional<token> ahead_;
  std::optional<token> last_taken_; // for the messages: what came before
  std::optional<token> before_;     // the token taken before last_taken_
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

formula_set parse(std::string_view text, formula_factory& formulas,
                  const extended_reading& extended) {
  return parser(text, formulas, &extended).parse_formula_list();
}

std::vector<conjunct> parse_conjuncts(std::string_view text,
                                      formula_factory& formulas,
                                      const extended_reading& extended) {
  return parser(text, formulas, &extended).parse_conjunct_list();
}

formula_set parse_extended(std::string_view text, formula_factory& formulas,
                           const std::vector<std::string>& declared,
                           agent_names& names) {
  auto declare = [&declared](agent_names& n) {
    for (const std::string& a : declared)
      n.declare(a, 0);
    if (!declared.empty())
      n.end_declaration();
  };
  agent_names met;
  declare(met);
  parse(text, formulas, {met, agent_set{}});
  names = agent_names{};
  declare(names);
  return parse(text, formulas, {names, everyone_of(met)});
}

agent_set everyone_of(const agent_names& names) {
  agent_set all = names.all();
  return all.empty() ? agent_set{}.insert(agent{1}) : all;
}

} // namespace vorn::parser_formula
