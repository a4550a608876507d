/*
 * Files states under their formula, and formulas under their text number.
 */
#include "tableau/Eventuality_table.hpp"

#include "formula/Pretty_printer.hpp"

namespace vorn {

void eventuality_table::add(formula f, vertex_id s) {
  auto& states = entries[f];
  // Later states of f must not list it twice.
  if (states.empty())
    by_text[pretty_printer::web_text_id(f)].push_back(f);
  states.push_back(s);
}

const std::vector<formula>& eventuality_table::same_text(formula f) const {
  // Static because a reference to it outlives the call.
  static const std::vector<formula> none;
  auto it = by_text.find(pretty_printer::web_text_id(f));
  return it == by_text.end() ? none : it->second;
}

} // namespace vorn
