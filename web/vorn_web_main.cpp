// The functions that the page's worker calls in the WebAssembly module. Each
// returns a NUL-terminated text made with malloc, which the caller frees.

#include "web/Cl_problem_json.hpp"
#include "web/Decision_json.hpp"
#include "web/Graph_listings.hpp"
#include "web/Spec_json.hpp"

#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

namespace {

char* copy_for_caller(const std::string& text) {
  char* out = static_cast<char*>(std::malloc(text.size() + 1));
  if (out)
    std::memcpy(out, text.c_str(), text.size() + 1);
  return out;
}

// The options of the page's decisions.
vorn::embed::decide_options page_options(int with_graphs, int with_model,
                                         int fast) {
  vorn::embed::decide_options options;
  options.which = fast != 0 ? vorn::embed::engine::fast
                            : vorn::embed::engine::exact;
  options.with_graphs = with_graphs != 0;
  options.with_model = with_model != 0;
  options.with_explanation = options.with_graphs;
  // Enough of each edge's vectors for the listings; the DOT shortens them.
  options.moves_text_limit = vorn::web::listing_moves_limit;
  return options;
}

} // namespace

extern "C" {

// Decides the `length` bytes at `text`, read in the extended language, and
// returns the JSON of vorn::web::decision_json. With fast not 0 the fast
// engine decides, which gives the verdict alone; else the exact engine
// copies the graphs, with the elimination trace and the listings, when
// with_graphs is not 0 and builds the model of a satisfiable formula when
// with_model is not 0. An unsatisfiable formula of several conjuncts gets
// its core, a model what holds at each state.
char* vorn_decide(const char* text, std::size_t length, int with_graphs,
                  int with_model, int fast) {
  vorn::embed::decide_options options =
      page_options(with_graphs, with_model, fast);
  options.syntax = vorn::embed::language::extended;
  const std::string_view formula(text, length);
  const vorn::embed::decision d = vorn::embed::decide(formula, options);
  return copy_for_caller(
      vorn::web::decision_json(d, vorn::web::explain(formula, d, options)));
}

// The `length` bytes at `text` read as a spec file and asked its
// questions, the engine and what is copied chosen as for vorn_decide: the
// JSON of vorn::web::spec_json.
char* vorn_ask_spec(const char* text, std::size_t length,
                             int with_graphs, int with_model, int fast) {
  return copy_for_caller(vorn::web::spec_json(
      std::string_view(text, length),
      page_options(with_graphs, with_model, fast)));
}

// The `length` bytes at `text` read as a coalition-logic problem file: the
// JSON of vorn::web::cl_problem_json.
char* vorn_read_cl_problem(const char* text, std::size_t length) {
  return copy_for_caller(
      vorn::web::cl_problem_json(std::string_view(text, length)));
}

// The JSON array of the 42 example formulas.
char* vorn_examples() { return copy_for_caller(vorn::web::examples_json()); }

// 1 when this module has the fast engine (it was built with CaDiCaL), else 0.
int vorn_fast_engine_available() {
  return vorn::embed::fast_engine_available() ? 1 : 0;
}

} // extern "C"
