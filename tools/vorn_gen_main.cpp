// vorn-gen: prints formulas of scaling families and random formulas; see
// tools/Gen_run.hpp.

#include "tools/Gen_run.hpp"

#include <filesystem>
#include <iostream>

int main(int argc, char** argv) {
  std::vector<std::string> words(argv + 1, argv + argc);
  std::string program = argc > 0 && argv[0] && *argv[0]
                            ? std::filesystem::path(argv[0]).filename().string()
                            : "vorn-gen";
  return vorn::tools::run_gen(program, words, std::cout, std::cerr);
}
