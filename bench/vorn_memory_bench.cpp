// A long-running process deciding formula after formula: its peak resident
// memory after the first 1,000 decisions and after all of them (10,000 by
// default) must be about the same, since each decision gives back all it
// took. The 1,000 formulas (small sizes of the scaling families, and random
// formulas) are decided again and again, each time by the other engine: the
// first thousand hold the largest decision, so any growth after them is
// memory that was not given back.
//
//   vorn_memory_bench [COUNT]

#include "embed/Vorn_embed.hpp"
#include "problems/Formula_generator.hpp"

#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using vorn::problems::find_family;
using vorn::problems::generate;

// Peak resident memory of the process so far, in MiB.
double peak_resident_mib() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0; // KiB on Linux
}

std::string family_formula(const char* name, std::vector<long> values) {
  return *generate(*find_family(name), values);
}

// The i-th formula of the mix.
std::string formula_number(std::size_t i) {
  const long step = static_cast<long>(i / 10 % 4); // sizes cycle too
  switch (i % 10) {
  case 0:
    return family_formula("next_fan", {2 + step, 2 + step});
  case 1:
    return family_formula("until_chain", {8 << step});
  case 2:
    return family_formula("g_nest", {4 << step});
  case 3:
    return family_formula("disj_width", {6 + 2 * step});
  case 4:
    return family_formula("eventualities", {4 + step});
  case 5:
    return family_formula("coalition_nest", {2 + step});
  default:
    return vorn::problems::random_formula(
        {static_cast<std::uint64_t>(i), 5 + static_cast<long>(i % 26), 3, 3});
  }
}

} // namespace

int main(int argc, char** argv) {
  const long count = argc > 1 ? std::atol(argv[1]) : 10000;
  if (count < 1000) {
    std::fprintf(stderr, "usage: vorn_memory_bench [COUNT >= 1000]\n");
    return 2;
  }
  std::size_t decided[2] = {0, 0};
  double after_first_thousand = 0;
  for (long i = 0; i < count; ++i) {
    vorn::embed::decide_options options;
    options.which = (i + i / 1000) % 2 == 0 ? vorn::embed::engine::exact
                                             : vorn::embed::engine::fast;
    options.with_model = i % 4 == 1; // the fast engine's models, now and then
    const vorn::embed::decision d = vorn::embed::decide(
        formula_number(static_cast<std::size_t>(i % 1000)), options);
    if (d.outcome == vorn::embed::verdict::satisfiable ||
        d.outcome == vorn::embed::verdict::unsatisfiable)
      ++decided[options.which == vorn::embed::engine::fast];
    if (i + 1 == 1000)
      after_first_thousand = peak_resident_mib();
  }
  const double after_all = peak_resident_mib();
  std::printf("decisions: %ld (exact engine %zu, fast engine %zu decided)\n",
              count, decided[0], decided[1]);
  std::printf("peak resident memory after 1,000: %.1f MiB\n",
              after_first_thousand);
  std::printf("peak resident memory after %ld: %.1f MiB (%+.1f %%)\n", count,
              after_all, 100.0 * (after_all / after_first_thousand - 1.0));
  return 0;
}
