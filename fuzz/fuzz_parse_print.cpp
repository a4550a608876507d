// Fuzz target for the formula language: tokenizer, grammar and both printers.
//
// For any text, parsing either fails in one of the ways the driver knows
// (lexing error, syntax error, agent number out of range, nesting limit) or
// gives a non-empty formula set. Parsed formulas hold no display-only kind and
// no Top outside an eventuality, so their line text reads back as the same
// formula up to the grouping of nested conjunctions and disjunctions and the
// shape of coalitions, which the printers do not show: the line and web texts
// of the read-back formula are the texts of the original.
//
// The top-level conjuncts of a text fail exactly as its parse does; each
// lies within the text, after the one before, with no blank at its ends, and
// its written text reads back as its formula.
//
// The extended language either reads a text or refuses it with a reading
// failure (or the nesting limit); a text of vorn's own that names neither
// true nor false reads as the same formula set in it.
//
// Any other exception, or a broken property, aborts the run.

#include "big_stack.hpp"
#include "formula/Agent_names.hpp"
#include "formula/Formula.hpp"
#include "formula/Lexer_formula.hpp"
#include "formula/Parser_formula.hpp"
#include "formula/Pretty_printer.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace vorn;

[[noreturn]] void fail(const char* what, std::string_view detail) {
  std::fprintf(stderr, "property broken: %s\n  [%.*s]\n", what,
               static_cast<int>(detail.size() > 4000 ? 4000 : detail.size()),
               detail.data());
  std::abort();
}

void check(bool ok, const char* what, std::string_view detail) {
  if (!ok)
    fail(what, detail);
}

enum class outcome { parsed, refused };

// Parses text; a refusal is one of the four failures of the language.
// Formulas read back are compared by identity: they are made by the factory
// of the formulas they are compared with.
outcome parse(std::string_view text, formula_set& out,
              formula_factory& formulas) {
  try {
    out = parser_formula::parse(text, formulas);
    return outcome::parsed;
  } catch (const lexer_formula::Error&) {
  } catch (const parser_formula::Syntax_error&) {
  } catch (const parser_formula::Nesting_limit&) {
  } catch (const std::out_of_range&) {
  }
  return outcome::refused;
}

// The tokenizer alone: every call either moves past a token, ends at EOF or
// raises one of its two failures; agent numbers never exceed the limit.
void walk_tokens(std::string_view text) {
  std::size_t pos = 0;
  try {
    for (;;) {
      std::size_t before = pos;
      lexer_formula::token t = lexer_formula::token_at(text, pos);
      if (t.kind == lexer_formula::token_kind::END_OF_TEXT) {
        check(pos == text.size(), "EOF before the end of the text", text);
        return;
      }
      check(pos > before && pos <= text.size(), "token without progress",
            text);
      if (t.kind == lexer_formula::token_kind::AGENT)
        check(t.number >= 0 && t.number <= lexer_formula::max_agent,
              "agent number outside 0..2^62-1", text);
      if (t.kind == lexer_formula::token_kind::PROP)
        check(!t.name.empty() && t.name[0] >= 'a' && t.name[0] <= 'z',
              "proposition not starting with a lowercase letter", text);
    }
  } catch (const lexer_formula::Error&) {
  } catch (const std::out_of_range&) {
  }
}

// A parsed formula holds only stored kinds, and Top only as the first
// argument of an until (the eventually form). Walked without recursion.
void check_stored_shape(formula root, std::string_view text) {
  std::vector<formula> todo{root};
  while (!todo.empty()) {
    formula f = todo.back();
    todo.pop_back();
    switch (f.get_kind()) {
    case kind::Top:
      fail("Top outside an eventuality in a parsed formula", text);
    case kind::Implies:
    case kind::Eventually:
      fail("display-only kind in a parsed formula", text);
    case kind::Prop:
      check(!f.name().empty(), "empty proposition name", text);
      break;
    case kind::Neg:
    case kind::Next:
    case kind::Always:
      todo.push_back(f.sub());
      break;
    case kind::And:
    case kind::Or:
      todo.push_back(f.left());
      todo.push_back(f.right());
      break;
    case kind::Until:
      if (!f.left().is(kind::Top))
        todo.push_back(f.left());
      todo.push_back(f.right());
      break;
    }
  }
}

bool has_blank(const std::string& s) {
  return s.find_first_of(" \t\n") != std::string::npos;
}

void check_formula_round_trip(formula f) {
  const std::string line = pretty_printer::string_of_formula_line(f);
  const std::string web = pretty_printer::string_of_formula(f);
  check(!line.empty() && !web.empty(), "empty formula text", line);
  check(!has_blank(line) && !has_blank(web), "blank inside a formula text",
        line);

  formula_set again;
  check(parse(line, again, f.factory()) == outcome::parsed,
        "the line text of a parsed formula does not parse", line);
  check(again.size() == 1, "the line text of one formula reads as several",
        line);
  check(pretty_printer::string_of_formulae_line(again) == line,
        "line text changes when read back", line);
  check(pretty_printer::string_of_formulae(again) == web,
        "web text changes when the line text is read back", line);
}

void check_set(const formula_set& set, std::string_view text) {
  check(!set.empty(), "a parsed text gave the empty set", text);

  // The set texts are the member texts in formula order, joined by " ; ".
  std::string line_join, web_join;
  std::set<std::string> member_lines;
  formula previous;
  set.for_each([&](formula f) {
    if (!previous.is_null())
      check(compare(previous, f) < 0, "set not in ascending formula order",
            text);
    previous = f;
    check_stored_shape(f, text);
    if (!line_join.empty())
      line_join += " ; ";
    if (!web_join.empty())
      web_join += " ; ";
    line_join += pretty_printer::string_of_formula_line(f);
    web_join += pretty_printer::string_of_formula(f);
    member_lines.insert(pretty_printer::string_of_formula_line(f));
    check_formula_round_trip(f);
  });
  check(pretty_printer::string_of_formulae_line(set) == line_join,
        "line text of the set is not its members joined", text);
  check(pretty_printer::string_of_formulae(set) == web_join,
        "web text of the set is not its members joined", text);

  // The whole line text reads back as a set with the same member texts
  // (members that differ only in coalition shape merge, so compare the texts
  // as a set).
  formula_set again;
  check(parse(line_join, again, factory_of(set)) == outcome::parsed,
        "the line text of a parsed set does not parse", line_join);
  std::set<std::string> again_lines;
  again.for_each([&](formula f) {
    again_lines.insert(pretty_printer::string_of_formula_line(f));
  });
  check(again_lines == member_lines, "member texts change when read back",
        line_join);

  // Parsing is a function of the text: the same text gives the same tree.
  formula_set twice;
  check(parse(text, twice, factory_of(set)) == outcome::parsed,
        "second parse fails", text);
  check(formula_set::tree_compare(set, twice) == 0,
        "second parse gives another set", text);
}

// How reading a text ended: "ok", or the failure and where it happened.
template <typename Read>
std::string ending_of(Read read, std::string_view text) {
  try {
    read(text);
    return "ok";
  } catch (const lexer_formula::Error& e) {
    return "lexing error at " + std::to_string(e.position);
  } catch (const parser_formula::Syntax_error& e) {
    return "syntax error at " + std::to_string(e.position);
  } catch (const parser_formula::Nesting_limit&) {
    return "nesting limit";
  } catch (const std::out_of_range&) {
    return "agent out of range";
  }
}

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n'; }

void check_conjuncts(std::string_view text) {
  formula_factory formulas;
  std::vector<parser_formula::conjunct> conjuncts;
  const std::string ending = ending_of(
      [&](std::string_view t) {
        conjuncts = parser_formula::parse_conjuncts(t, formulas);
      },
      text);
  check(ending == ending_of([&](std::string_view t) {
                   parser_formula::parse(t, formulas);
                 },
                            text),
        "conjuncts and parse end differently", text);
  if (ending != "ok")
    return;
  check(!conjuncts.empty(), "a parsed text has no conjunct", text);
  std::size_t after_previous = 0;
  for (const parser_formula::conjunct& c : conjuncts) {
    check(after_previous <= c.begin && c.begin < c.end && c.end <= text.size(),
          "conjunct span out of order or outside the text", text);
    check(!is_blank(text[c.begin]) && !is_blank(text[c.end - 1]),
          "conjunct span with a blank at an end", text);
    after_previous = c.end;
    formula_set alone;
    const std::string_view written = text.substr(c.begin, c.end - c.begin);
    check(parse(written, alone, formulas) == outcome::parsed &&
              alone.size() == 1 &&
              alone.smallest() == c.value,
          "a conjunct's text does not read back as its formula", written);
  }
}

// The extended language on the same text.
void check_extended(std::string_view text, const formula_set* vorn_reading,
                    formula_factory& formulas) {
  agent_names names;
  formula_set set;
  try {
    set = parser_formula::parse_extended(text, formulas, {}, names);
  } catch (const extended_reading_error& f) {
    check(f.position <= text.size(), "reading failure outside the text", text);
    check(vorn_reading == nullptr, "a text of vorn's own is refused", text);
    return;
  } catch (const parser_formula::Nesting_limit&) {
    return;
  }
  check(!set.empty(), "the extended language gave the empty set", text);
  if (vorn_reading)
    check(formula_set::tree_compare(set, *vorn_reading) == 0,
          "a text of vorn's own reads otherwise in the extended language",
          text);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  vorn_fuzz::on_program_stack([&] {
    walk_tokens(text);
    formula_factory formulas;
    formula_set set;
    const bool read = parse(text, set, formulas) == outcome::parsed;
    if (read)
      check_set(set, text);
    check_conjuncts(text);
    const bool constants = text.find("true") != std::string_view::npos ||
                           text.find("false") != std::string_view::npos;
    check_extended(text, read && !constants ? &set : nullptr, formulas);
  });
  return 0;
}
