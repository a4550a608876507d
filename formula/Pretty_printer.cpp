/*
 * Turns formulas and formula sets into text in a plain-line and a web notation, with one shared
 * recursion and a table of symbols for each. A formula's text is built from its operands' texts,
 * and a precedence test decides where each operand needs parentheses. Each finished text is stored
 * on the formula's node, so a subformula shared by many formulas is built once per notation.
 * Stored texts leave out outer parentheses, because whether these are needed depends on where the
 * formula stands.
 */
#include "formula/Pretty_printer.hpp"

#include "formula/Formula_factory.hpp"


#include <algorithm>
#include <memory>

namespace vorn::pretty_printer {
namespace {

// Both tables fill these fields by position, so a new or moved field must change in both.
struct notation {
  const char* top;
  const char* neg;
  const char* conjunction;
  const char* disjunction;
  const char* implies;
  const char* next;
  const char* always;
  const char* until;
  const char* eventually;
  const char* open;
  const char* close;
  const char* empty_agents;
  // Picks the cache slot in core; a third notation would need a slot of its own, or it would
  // return another notation's text.
  bool web;
};

const notation line_notation{"T",  "~",  "/\\", "\\/", "->", "X", "G",
                             "U",  "F",  "<<",  ">>",  "",   false};
const notation web_notation{"&#x22A4",   "&not;",     "&and;",    "&or;",
                            "&rarr;",    "&#x25EF;",  "&#x2610;", "&#x0544;",
                            "&loz;",     "&#x300a;",  "&#x300b;", "&empty;",
                            true};

// Context levels: what a formula is an operand of.
enum level : int {
  // Lower values bind tighter, and wraps compares them with <, so their order matters.
  of_next = 0, // negation, next, always, eventually
  of_until = 1,
  of_conjunction = 2,
  of_disjunction = 3,
  of_implies = 4,
  whole = 5
};
enum class side { left, right };

// Implications are held as ~f \/ g, so a disjunction written ~p \/ q also prints as p->q.
bool is_implication(formula f) {
  return f.is(kind::Or) && f.left().is(kind::Neg);
}
bool is_eventuality_form(formula f) {
  return f.is(kind::Until) && f.left().is(kind::Top);
}

bool wraps(formula f, int c, side s) {
  switch (f.get_kind()) {
  case kind::Top:
  case kind::Prop:
    return false;
  case kind::And:
    return c < of_conjunction;
  case kind::Or:
    if (is_implication(f))
      return c < of_implies || (c == of_implies && s == side::left);
    return c < of_disjunction;
  default: // negation and every coalition form
    // These forms start with a prefix, so only the operands of an until need them wrapped:
    // <<1>>(~p)U(~q), but ~~p.
    return c == of_until;
  }
}

std::string agents_text(const agent_set& agents, const notation& n) {
  if (agents.empty())
    return n.empty_agents;
  std::string out;
  agents.for_each([&](agent a) {
    if (!out.empty())
      out += ',';
    out += std::to_string(a);
  });
  return out;
}

// Declared ahead because append and build_core recurse through it.
const std::string& core(formula f, const notation& n);

void append(std::string& out, formula f, int c, side s, const notation& n) {
  if (wraps(f, c, s)) {
    out += '(';
    out += core(f, n);
    out += ')';
  } else {
    out += core(f, n);
  }
}

std::string coalition_prefix(formula f, const notation& n) {
  return std::string(n.open) + agents_text(f.coalition(), n) + n.close;
}

// The text of f without its own parentheses; children come from the cache.
std::string build_core(formula f, const notation& n) {
  std::string out;
  switch (f.get_kind()) {
  case kind::Top:
    return n.top;
  case kind::Prop:
    return f.name();
  case kind::Neg:
    out = n.neg;
    append(out, f.sub(), of_next, side::left, n);
    return out;
  case kind::And:
    append(out, f.left(), of_conjunction, side::left, n);
    out += n.conjunction;
    append(out, f.right(), of_conjunction, side::right, n);
    return out;
  case kind::Or:
    if (is_implication(f)) {
      // Drops the stored negation. For ~(~p \/ q) \/ r the operand here is ~p \/ q, itself an
      // implication on the left, giving (p->q)->r.
      append(out, f.left().sub(), of_implies, side::left, n);
      out += n.implies;
      append(out, f.right(), of_implies, side::right, n);
    } else {
      append(out, f.left(), of_disjunction, side::left, n);
      out += n.disjunction;
      append(out, f.right(), of_disjunction, side::right, n);
    }
    return out;
  case kind::Next:
  case kind::Always:
    out = coalition_prefix(f, n) + (f.is(kind::Next) ? n.next : n.always);
    append(out, f.sub(), of_next, side::left, n);
    return out;
  case kind::Until:
    out = coalition_prefix(f, n);
    if (is_eventuality_form(f)) {
      out += n.eventually;
      // The true left side is not printed, and the operand follows a prefix operator, hence
      // of_next: <<1>>F~p needs no parentheses.
      append(out, f.right(), of_next, side::left, n);
    } else {
      append(out, f.left(), of_until, side::left, n);
      out += n.until;
      append(out, f.right(), of_until, side::right, n);
    }
    return out;
  case kind::Implies:
  case kind::Eventually:
    break; // never stored
  }
  return out;
}

const std::string& core(formula f, const notation& n) {
  auto& cached = n.web ? f.node()->web_core : f.node()->line_core;
  // Filled on first use and not replaced here afterwards, so the returned reference stays good as
  // long as the node does.
  if (!cached)
    cached = std::make_unique<const std::string>(build_core(f, n));
  return *cached;
}

std::string join_set(const formula_set& set, const notation& n) {
  std::string out;
  bool first = true;
  set.for_each([&](formula f) {
    if (!first)
      out += " ; ";
    first = false;
    out += core(f, n);
  });
  return out;
}

} // namespace

// A whole formula is never wrapped, so its text is its core.
const std::string& string_of_formula(formula f) {
  return core(f, web_notation);
}
const std::string& string_of_formula_line(formula f) {
  return core(f, line_notation);
}

std::uint32_t web_text_id(formula f) {
  const formula_node* n = f.node();
  // A negative id means none has been asked for yet; the factory is consulted once per node.
  if (n->web_text_id < 0)
    n->web_text_id = f.factory().text_id(string_of_formula(f));
  return static_cast<std::uint32_t>(n->web_text_id);
}

std::string string_of_formulae(const formula_set& set) {
  return join_set(set, web_notation);
}
std::string string_of_formulae_line(const formula_set& set) {
  return join_set(set, line_notation);
}

} // namespace vorn::pretty_printer
