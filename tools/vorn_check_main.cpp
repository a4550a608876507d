// vorn-check: decides a batch of formulas; see tools/Check_run.hpp.

#include "tools/Check_run.hpp"

#include <filesystem>
#include <iostream>
#include <new>
#include <unistd.h>

int main(int argc, char** argv) {
  // Messages name the program as the user knows it, without its folder.
  std::string program = argc > 0 && argv[0] && *argv[0]
                            ? std::filesystem::path(argv[0]).filename().string()
                            : "vorn-check";
  try {
    std::vector<std::string> words(argv + 1, argv + argc);
    bool terminal = ::isatty(STDERR_FILENO) == 1;
    return vorn::tools::run_check(program, words, std::cin, std::cout,
                                  std::cerr, terminal ? &std::cerr : nullptr,
                                  {}, STDIN_FILENO);
  } catch (const std::bad_alloc&) {
    // The decisions run in child processes: this is the batch itself.
    std::cerr << program << ": out of memory; the batch is stopped\n";
  } catch (const std::exception& e) {
    std::cerr << program << ": " << e.what() << "; the batch is stopped\n";
  }
  return 1;
}
