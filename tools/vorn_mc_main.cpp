// vorn-mc: checks formulas on a game model; see tools/Mc_run.hpp.

#include "embed/Vorn_embed.hpp"
#include "tools/Mc_run.hpp"

#include "report/Output_failure.hpp"

#include <filesystem>
#include <iostream>

int main(int argc, char** argv) {
  std::vector<std::string> words(argv + 1, argv + argc);
  std::string program = argc > 0 && argv[0] && *argv[0]
                            ? std::filesystem::path(argv[0]).filename().string()
                            : "vorn-mc";
  // Reading a formula recurses once per nesting level: the run has a stack
  // that any accepted depth fits, whatever the caller's stack limit.
  int status = 2;
  vorn::embed::big_stacks stack(vorn::embed::decision_stack_bytes);
  stack.run([&] {
    status = vorn::tools::run_mc(program, words, std::cin, std::cout,
                                 std::cerr);
  });
  // Output that could not be written fails the run, with a message.
  return vorn::report::status_after_output(status, 1, std::cout, std::cerr,
                                           program);
}
