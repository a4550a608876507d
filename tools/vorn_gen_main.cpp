// vorn-gen: prints formulas of scaling families and random formulas; see
// tools/Gen_run.hpp.

#include "tools/Gen_run.hpp"

#include "report/Output_failure.hpp"

#include <filesystem>
#include <iostream>

int main(int argc, char** argv) {
  std::vector<std::string> words(argv + 1, argv + argc);
  std::string program = argc > 0 && argv[0] && *argv[0]
                            ? std::filesystem::path(argv[0]).filename().string()
                            : "vorn-gen";
  // Output that could not be written fails the run, with a message.
  return vorn::report::status_after_output(
      vorn::tools::run_gen(program, words, std::cout, std::cerr), 1, std::cout, std::cerr,
      program);
}
