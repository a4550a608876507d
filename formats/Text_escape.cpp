/*
 * Writes arbitrary bytes as Graphviz strings, CSV fields, JSON strings or report text. The
 * Graphviz and JSON writers share the loop in quoted, which splits off one UTF-8 sequence at a
 * time and hands single bytes to a lambda holding the format's own escapes. The CSV and report
 * writers go byte by byte and pass bytes from 0x80 up unchanged.
 */
#include "formats/Text_escape.hpp"

#include <cstdio>

namespace vorn::formats {
namespace {

const char* const replacement_character = "\xEF\xBF\xBD"; // U+FFFD

// Plain char may be signed; a byte such as 0xC2 would then be negative and pass the test c < 0x80.
unsigned char byte_at(std::string_view text, std::size_t i) {
  return static_cast<unsigned char>(text[i]);
}

bool is_continuation(std::string_view text, std::size_t i) {
  return i < text.size() && (byte_at(text, i) & 0xC0) == 0x80;
}

std::string hex_escape(const char* form, unsigned char c) {
  char buf[8];
  std::snprintf(buf, sizeof buf, form, static_cast<unsigned>(c));
  return buf;
}

// text between double quotes, read one character at a time: a valid
// multi-byte UTF-8 sequence is kept whole, a byte that starts none becomes
// U+FFFD, and each single byte goes through escape_byte.
template <class Escape>
std::string quoted(std::string_view text, Escape&& escape_byte) {
  std::string out = "\"";
  std::size_t i = 0;
  while (i < text.size()) {
    std::size_t length = utf8_sequence_length(text.substr(i));
    // Only one byte is skipped and reading resumes at the next, so the cut sequence E2 82 gives
    // two U+FFFD.
    if (length == 0) {
      out += replacement_character;
      ++i;
    } else if (length > 1) {
      out.append(text.substr(i, length));
      i += length;
    } else {
      escape_byte(out, byte_at(text, i));
      ++i;
    }
  }
  return out + "\"";
}

} // namespace

std::size_t utf8_sequence_length(std::string_view text) {
  if (text.empty())
    return 0;
  unsigned char c = byte_at(text, 0);
  if (c < 0x80)
    return 1;
  // The second byte's range rules out overlong forms, surrogates and code
  // points above U+10FFFF.
  unsigned char low = 0x80, high = 0xBF;
  std::size_t length = 0;
  if (c >= 0xC2 && c <= 0xDF) {
    length = 2;
  } else if (c >= 0xE0 && c <= 0xEF) {
    length = 3;
    if (c == 0xE0)
      low = 0xA0;
    // ED A0 80 would encode the surrogate U+D800; with high at 9F its second byte is refused.
    if (c == 0xED)
      high = 0x9F;
  } else if (c >= 0xF0 && c <= 0xF4) {
    length = 4;
    if (c == 0xF0)
      low = 0x90;
    if (c == 0xF4)
      high = 0x8F;
  } else {
    return 0;
  }
  // The size test comes first: it makes reading byte 1, and the later bytes below, valid.
  if (text.size() < length || byte_at(text, 1) < low || byte_at(text, 1) > high)
    return 0;
  for (std::size_t i = 2; i < length; ++i)
    if (!is_continuation(text, i))
      return 0;
  return length;
}

std::string dot_string(std::string_view text) {
  return quoted(text, [](std::string& out, unsigned char c) {
    if (c == '"')
      out += "\\\"";
    else if (c == '\\')
      out += "\\\\";
    else if (c == '&')
      out += "&amp;";
    else if (c == '\n')
      out += "\\n";
    else if (c < 0x20 || c == 0x7F)
      out += replacement_character;
    else
      out += static_cast<char>(c);
  });
}

std::string csv_field(std::string_view text) {
  if (text.find_first_of(",\"\r\n") == std::string_view::npos)
    return std::string(text);
  std::string out = "\"";
  // The field a"b comes out as "a""b".
  for (char c : text) {
    if (c == '"')
      out += '"';
    out += c;
  }
  return out + "\"";
}

std::string json_string(std::string_view text) {
  return quoted(text, [](std::string& out, unsigned char c) {
    if (c == '"')
      out += "\\\"";
    else if (c == '\\')
      out += "\\\\";
    else if (c < 0x20)
      out += hex_escape("\\u%04x", c);
    else
      out += static_cast<char>(c);
  });
}

std::string visible_text(std::string_view text) {
  std::string out;
  for (char ch : text) {
    auto c = static_cast<unsigned char>(ch);
    // A line feed becomes \x0a and so cannot split the report line.
    if (c < 0x20 || c == 0x7F)
      out += hex_escape("\\x%02x", c);
    else
      out += ch;
  }
  return out;
}

} // namespace vorn::formats
