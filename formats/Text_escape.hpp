#pragma once
// Escaping of arbitrary text (formulas as written, messages, file names) for
// the output formats of the tools: Graphviz labels, CSV fields, JSON strings
// and the plain text report. The input may hold any bytes.

#include <string>
#include <string_view>

namespace vorn::formats {

// The length of the valid UTF-8 sequence at the start of text (1 to 4), or 0
// when its first byte does not start one (stray continuation bytes, overlong
// forms, surrogates, code points above U+10FFFF, cut sequences).
std::size_t utf8_sequence_length(std::string_view text);

// A double-quoted Graphviz string whose label shows text as it is: quotes
// and backslashes escaped, "&" written as an entity, line ends as centred
// line breaks, other control characters and invalid UTF-8 bytes as U+FFFD.
std::string dot_string(std::string_view text);

// A CSV field (RFC 4180): quoted, with quotes doubled, when it holds a comma,
// a quote, a carriage return or a line feed; as it is otherwise.
std::string csv_field(std::string_view text);

// A JSON string with its quotes: quote and backslash escaped, control
// characters as \u00XX, each invalid UTF-8 byte replaced by U+FFFD, so the
// result is valid JSON for any input.
std::string json_string(std::string_view text);

// Text for a one-line report: control characters as \xNN, the rest as it is.
std::string visible_text(std::string_view text);

} // namespace vorn::formats
