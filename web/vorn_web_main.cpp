// The functions that the page's worker calls in the WebAssembly module. Each
// returns a NUL-terminated text made with malloc, which the caller frees.

#include "formats/Dot_writer.hpp"
#include "web/Cl_problem_json.hpp"
#include "web/Decision_json.hpp"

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

} // namespace

extern "C" {

// Decides the `length` bytes at `text` and returns the JSON of
// vorn::web::decision_json. With fast not 0 the fast engine decides, which
// gives the verdict alone; else the exact engine copies the graphs, with
// the elimination trace, when with_graphs is not 0 and builds the model of a
// satisfiable formula when with_model is not 0. An unsatisfiable formula of
// several conjuncts gets its core, a model what holds at each state.
char* vorn_decide(const char* text, std::size_t length, int with_graphs,
                  int with_model, int fast) {
  vorn::embed::decide_options options;
  options.which = fast != 0 ? vorn::embed::engine::fast
                            : vorn::embed::engine::exact;
  options.with_graphs = with_graphs != 0;
  options.with_model = with_model != 0;
  options.with_explanation = options.with_graphs;
  // The page draws the DOT, which shows no more of an edge's vectors.
  options.moves_text_limit = vorn::tools::longest_edge_label;
  const std::string_view formula(text, length);
  const vorn::embed::decision d = vorn::embed::decide(formula, options);
  return copy_for_caller(
      vorn::web::decision_json(d, vorn::web::explain(formula, d, options)));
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
