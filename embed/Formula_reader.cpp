/*
 * Runs the parser over a formula text and turns what it throws into a reading_failure value, then
 * words such a failure for the console, for a decision and for tools. The four read functions pass
 * a lambda to read_or_fail, which returns either the lambda's result or a failure built by
 * failure_at. The two extended readers add an outer catch for extended_reading_error, which
 * failure_of converts with its own message. Nothing here takes formula_pool_lock, so a caller that
 * shares the process with decisions holds it around a read.
 */
#include "embed/Formula_reader.hpp"

#include "formula/Lexer_formula.hpp"
#include "report/Failure_messages.hpp"

namespace vorn::embed {
namespace {

// The column is derived here alone, so it cannot disagree with the offset: offset 0 is column 1.
// The message stays empty, which makes message_of fall back to the console's text.
reading_failure failure_at(reading_failure_kind kind, std::size_t offset,
                           std::string found, std::string expected) {
  return {kind, offset, offset + 1, std::move(found), std::move(expected), {}};
}

// The text of the token that starts at offset after its blanks, or its first
// character when none starts there.
std::string token_text_at(std::string_view text, std::size_t offset) {
  std::size_t pos = offset;
  try {
    const lexer_formula::token t = lexer_formula::token_at(text, pos);
    return std::string(text.substr(t.start, t.end - t.start));
  } catch (const lexer_formula::Error& e) {
    // substr accepts a position equal to the text's size and gives "", which failure_description
    // words as the end of the text; a position beyond the size would throw.
    return std::string(text.substr(e.position, 1));
  } catch (const lexer_formula::Agent_out_of_range& e) {
    return std::string(text.substr(e.start, e.end - e.start));
  }
}

// What a token starting with c would have to be.
const char* token_starting_with(char c) {
  // Each of these characters begins a token of two characters, so one that fails to lex was
  // missing its second half: a lone '-' is answered with "->".
  switch (c) {
  case '-': return "\"->\"";
  case '<': return "\"<<\"";
  case '>': return "\">>\"";
  case '/': return "\"/\\\"";
  case '\\': return "\"\\/\"";
  default: return "a token";
  }
}

// Runs a read of the parser; its failures become values.
template <class Read>
auto read_or_fail(std::string_view text, Read read)
    -> reading<decltype(read())> {
  // Exceptions not named below pass through, among them std::bad_alloc.
  try {
    return read();
  } catch (const lexer_formula::Error& e) {
    // Indexing a string_view is unchecked, so this relies on e.position lying inside the text.
    return failure_at(reading_failure_kind::lexing, e.position,
                      std::string(text.substr(e.position, 1)),
                      token_starting_with(text[e.position]));
  } catch (const parser_formula::Syntax_error& e) {
    // token_text_at lexes again from the error's position and catches the lexer's errors itself;
    // one thrown inside this handler would not reach the handlers beside it.
    return failure_at(reading_failure_kind::parsing, e.position,
                      token_text_at(text, e.position), e.expected);
  } catch (const lexer_formula::Agent_out_of_range& e) {
    return failure_at(reading_failure_kind::agent_too_large, e.start,
                      std::string(text.substr(e.start, e.end - e.start)),
                      "an agent number up to " +
                          std::to_string(lexer_formula::max_agent));
  } catch (const parser_formula::Nesting_limit& e) {
    // The token where reading stopped starts after the blanks.
    std::size_t start = e.position;
    // With the text "~  p" and position 1 the loop stops at 3, so the failure names column 4,
    // where p stands, and not the blank after the operator.
    while (start < text.size() &&
           (text[start] == ' ' || text[start] == '\t' || text[start] == '\n'))
      ++start;
    return failure_at(reading_failure_kind::too_deep, start,
                      token_text_at(text, start),
                      "at most " + std::to_string(parser_formula::max_nesting) +
                          " nested operators");
  }
}

// A failure of the extended language, with its own message.
reading_failure failure_of(std::string_view text,
                           const extended_reading_error& e) {
  using error_kind = extended_reading_error::kind;
  reading_failure_kind kind = reading_failure_kind::parsing;
  switch (e.what_kind) {
  case error_kind::lexing: kind = reading_failure_kind::lexing; break;
  case error_kind::parsing: break;
  case error_kind::agents: kind = reading_failure_kind::agent_names; break;
  case error_kind::agent_too_large:
    kind = reading_failure_kind::agent_too_large;
    break;
  }
  // Here found is one character, not a whole token, and expected carries the problem as the
  // extended parser words it.
  reading_failure f = failure_at(kind, e.position,
                                 std::string(text.substr(e.position, 1)),
                                 e.problem);
  f.message = e.what();
  return f;
}

} // namespace

const char* reading_failure_name(reading_failure_kind kind) {
  switch (kind) {
  case reading_failure_kind::lexing: return "lexing";
  case reading_failure_kind::parsing: return "parsing";
  case reading_failure_kind::too_deep: return "too deep";
  case reading_failure_kind::agent_names: return "agent names";
  case reading_failure_kind::agent_too_large: break;
  }
  // agent_too_large leaves the switch to end here, so the function returns a name whatever the
  // value.
  return "agent number too large";
}

const char* console_message(const reading_failure& failure) {
  switch (failure.kind) {
  case reading_failure_kind::lexing: return report::lexing_failure;
  case reading_failure_kind::parsing: return report::parsing_failure;
  case reading_failure_kind::too_deep:
  case reading_failure_kind::agent_too_large:
  case reading_failure_kind::agent_names: break;
  }
  return report::unexpected_failure;
}

std::string message_of(const reading_failure& failure) {
  return failure.message.empty() ? console_message(failure) : failure.message;
}

std::optional<std::size_t>
text_error_offset(const std::optional<reading_failure>& failure) {
  // A text nested too deeply or an agent number too large gives no offset, just as no failure
  // does.
  if (!failure || (failure->kind != reading_failure_kind::lexing &&
                   failure->kind != reading_failure_kind::parsing &&
                   failure->kind != reading_failure_kind::agent_names))
    return std::nullopt;
  return failure->offset;
}

std::string failure_description(const reading_failure& failure) {
  const char* what = "syntax error";
  switch (failure.kind) {
  case reading_failure_kind::lexing:
    what = "lexing error (a character that starts no token)";
    break;
  case reading_failure_kind::parsing: break;
  case reading_failure_kind::too_deep: what = "nested too deeply"; break;
  case reading_failure_kind::agent_names: what = "an agent problem"; break;
  case reading_failure_kind::agent_too_large:
    what = "an agent number too large";
    break;
  }
  const std::string found =
      failure.found.empty() ? "the end of the text" : "\"" + failure.found + "\"";
  return std::string(what) + " at column " + std::to_string(failure.column) +
         ": found " + found + ", expected " + failure.expected;
}

reading<formula_set> read_formulas(std::string_view text,
                                   formula_factory& formulas) {
  return read_or_fail(text,
                      [&] { return parser_formula::parse(text, formulas); });
}

reading<formula_set> read_extended_formulas(
    std::string_view text, formula_factory& formulas,
    const std::vector<std::string>& declared, agent_names& names) {
  // read_or_fail has no handler naming extended_reading_error, so it is caught out here, where its
  // message can be kept.
  try {
    return read_or_fail(text, [&] {
      return parser_formula::parse_extended(text, formulas, declared, names);
    });
  } catch (const extended_reading_error& e) {
    return failure_of(text, e);
  }
}

reading<std::vector<parser_formula::conjunct>> read_extended_conjuncts(
    std::string_view text, formula_factory& formulas,
    const std::vector<std::string>& declared, agent_names& names) {
  try {
    return read_or_fail(text, [&] {
      // Read whole first, for the agents its E forms range over.
      parser_formula::parse_extended(text, formulas, declared, names);
      // The second pass numbers agents afresh in its own table, declared ones first, while names
      // still holds all that the first pass met.
      agent_names again;
      for (const std::string& a : declared)
        again.declare(a, 0);
      if (!declared.empty())
        again.end_declaration();
      auto conjuncts = parser_formula::parse_conjuncts(
          text, formulas, {again, parser_formula::everyone_of(names)});
      // Replaced only once the conjuncts are read: everyone_of needs the first pass's agents, and
      // if the second pass throws, names stays as the first pass left it.
      names = std::move(again);
      return conjuncts;
    });
  } catch (const extended_reading_error& e) {
    return failure_of(text, e);
  }
}

reading<std::vector<parser_formula::conjunct>>
read_conjuncts(std::string_view text, formula_factory& formulas) {
  return read_or_fail(
      text, [&] { return parser_formula::parse_conjuncts(text, formulas); });
}

} // namespace vorn::embed
