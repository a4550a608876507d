// Fuzz target comparing the two engines: each input is read as the recipe
// of a small formula (an operator per byte, coalitions over agents 1 to 3,
// propositions p, q, r), which both the exact and the fast engine decide
// through the embedding. Any difference between their verdicts, and any
// error from either, aborts with the formula.
//
// Formulas stay small (max_operators) so that the exact engine, whose cost
// grows with the move vectors, answers every input quickly.

#include "embed/Vorn_embed.hpp"
#include "formula/Formula.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

constexpr int max_operators = 10;

class recipe {
public:
  recipe(const std::uint8_t* data, std::size_t size)
      : data_(data), size_(size) {}

  std::string formula(int budget) {
    if (budget <= 0)
      return proposition();
    const std::uint8_t op = next() % 10;
    switch (op) {
    case 0:
      return proposition();
    case 1:
      return "~" + wrap(formula(budget - 1));
    case 2:
    case 3:
    case 4: {
      const int left = next() % budget;
      const char* sep = op == 2 ? " /\\ " : op == 3 ? " \\/ " : " -> ";
      return wrap(formula(left)) + sep + wrap(formula(budget - 1 - left));
    }
    case 5:
      return coalition() + "X " + wrap(formula(budget - 1));
    case 6:
      return coalition() + "G " + wrap(formula(budget - 1));
    case 7:
      return coalition() + "F " + wrap(formula(budget - 1));
    default: {
      const int left = next() % budget;
      std::string c = coalition();
      return c + wrap(formula(left)) + " U " + wrap(formula(budget - 1 - left));
    }
    }
  }

  bool exhausted() const { return at_ >= size_; }

private:
  std::uint8_t next() { return at_ < size_ ? data_[at_++] : 0; }

  std::string proposition() {
    static constexpr const char* names[] = {"p", "q", "r"};
    return names[next() % 3];
  }

  std::string coalition() {
    const std::uint8_t bits = next();
    std::string agents;
    for (int a = 1; a <= 3; ++a)
      if (bits & (1u << (a - 1)))
        agents += (agents.empty() ? "" : ",") + std::to_string(a);
    return "<<" + agents + ">>";
  }

  static std::string wrap(const std::string& f) {
    return f.size() == 1 ? f : "(" + f + ")";
  }

  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  using namespace vorn::embed;
  recipe r(data, size);
  std::string text = r.formula(max_operators);
  // A second formula of the set when the input has bytes left.
  if (!r.exhausted())
    text += " ; " + r.formula(max_operators / 2);
  decide_options fast;
  fast.which = engine::fast;
  const decision a = decide(text);
  const decision b = decide(text, fast);
  if (a.outcome == verdict::error || a.outcome != b.outcome) {
    std::fprintf(stderr,
                 "engines differ\n  text: [%s]\n  exact: %s %s\n  fast: %s %s\n",
                 text.c_str(), verdict_name(a.outcome), a.error_message.c_str(),
                 verdict_name(b.outcome), b.error_message.c_str());
    std::abort();
  }
  return 0;
}
