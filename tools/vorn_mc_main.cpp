// vorn-mc: checks formulas on a game model; see tools/Mc_run.hpp.

#include "tools/Mc_run.hpp"

#include <filesystem>
#include <iostream>

int main(int argc, char** argv) {
  std::vector<std::string> words(argv + 1, argv + argc);
  std::string program = argc > 0 && argv[0] && *argv[0]
                            ? std::filesystem::path(argv[0]).filename().string()
                            : "vorn-mc";
  return vorn::tools::run_mc(program, words, std::cin, std::cout, std::cerr);
}
