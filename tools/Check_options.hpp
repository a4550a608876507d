#pragma once
// The command line of vorn-check.

#include "formats/Record_format.hpp"
#include "tools/Option_table.hpp"

#include <cstddef>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace vorn::tools {

// A formula given with -f, or a file of formulas given with -F ("-" for
// standard input).
struct formula_source {
  bool is_file = false;
  std::string value;
};

// The I-th of N interleaved shards of a batch: the formulas whose rank in
// the whole batch, counted from 0, leaves I-1 when divided by N.
struct shard_spec {
  std::size_t index = 1; // I, from 1 to count
  std::size_t count = 1; // N
};

struct check_options {
  std::vector<formula_source> sources; // in command-line order
  formats::output_format format = formats::output_format::text;
  double timeout_seconds = 0; // 0: no limit
  unsigned jobs = 1;
  std::string dot_directory; // empty: no pictures
  std::string model_directory; // empty: no models
  std::size_t memory_mb = 0; // 0: no limit
  // CL problems range over at least this many agents; 0: their own.
  std::size_t cl_agents = 0;
  // The agents of every formula, and of every spec that declares none;
  // empty: those that occur.
  std::vector<std::string> declared_agents;
  embed::engine engine = embed::engine::exact;
  // For each unsatisfiable formula of several conjuncts, find a minimal
  // unsatisfiable set of them.
  bool core = false;
  // Adds to each record of the exact engine the vertices that elimination
  // removed, in order, with the phase, round, rule and reason of each.
  bool explain = false;
  shard_spec shard;
  // Formulas are read in the extended language (agents by name, the field's
  // spellings, CTL's forms), or in vorn's own with its messages.
  embed::language syntax = embed::language::extended;
  // Each formula's record answers whether it is valid, or whether it is
  // equivalent to this formula, instead of whether it is satisfiable.
  bool valid = false;
  std::optional<std::string> equivalent_to;
  // The consistency record of a spec lists the requirements that
  // the others entail.
  bool redundant = false;
  bool help = false;
};

// Reads the words after the program name.
std::variant<check_options, option_error>
parse_check_options(const std::vector<std::string>& words);

std::string check_usage(const std::string& program);

} // namespace vorn::tools
