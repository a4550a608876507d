// Fuzz target comparing the two engines: each input names random formulas
// of vorn-gen's generator (coalitions over agents 1 to 3, propositions p, q,
// r), which both the exact and the fast engine decide through the
// embedding. Any difference between their verdicts, and any error from
// either, aborts with the formula.
//
// Formulas stay small (max_operators) so that the exact engine, whose cost
// grows with the move vectors, answers every input quickly.

#include "embed/Vorn_embed.hpp"
#include "problems/Formula_generator.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

constexpr long max_operators = 10;

// Reads the bytes one at a time; past the end, every byte is 0.
class byte_reader {
public:
  byte_reader(const std::uint8_t* data, std::size_t size)
      : data_(data), size_(size) {}
  std::uint8_t next() { return at_ < size_ ? data_[at_++] : 0; }
  bool exhausted() const { return at_ >= size_; }

private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

// A formula of at most `most` operators: a byte for its size, eight for the
// generator's seed.
std::string formula_of(byte_reader& in, long most) {
  vorn::problems::random_spec spec;
  spec.size = in.next() % (most + 1);
  for (int i = 0; i < 8; ++i)
    spec.seed = spec.seed << 8 | in.next();
  return vorn::problems::random_formula(spec);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  using namespace vorn::embed;
  byte_reader in(data, size);
  std::string text = formula_of(in, max_operators);
  // A second formula of the set when the input has bytes left.
  if (!in.exhausted())
    text += " ; " + formula_of(in, max_operators / 2);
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
