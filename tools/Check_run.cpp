#include "tools/Check_run.hpp"

#include "tools/Batch_input.hpp"
#include "batch/Decision_pool.hpp"
#include "model/Model_ispl.hpp"
#include "model/Model_json.hpp"
#include "formats/Dot_writer.hpp"
#include "formats/Model_dot.hpp"
#include "questions/Unsat_core.hpp"

#include <chrono>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <system_error>
#include <unistd.h>

namespace vorn::tools {
namespace {

std::string dot_path(const std::string& folder, std::size_t number,
                     const char* graph) {
  return (std::filesystem::path(folder) /
          (std::to_string(number) + "-" + graph + ".dot"))
      .string();
}

std::string model_path(const std::string& folder, std::size_t number,
                       const char* extension) {
  return (std::filesystem::path(folder) /
          (std::to_string(number) + "-model." + extension))
      .string();
}

// In the child: the model's files.
void write_model(const embed::decision& d, const batch_item& item,
                 std::size_t number, const std::string& folder,
                 decision_record& r) {
  if (!d.model || folder.empty())
    return; // the folder could not be made: checked, not written
  for (auto [extension, text] :
       {std::pair{"json", model::write_model_json(d.model->model)},
        std::pair{"dot", dot_of_model(d.model->model, "model")},
        std::pair{"ispl", model::write_model_ispl_with(d.model->model,
                                                       item.decided_text())}}) {
    std::string problem =
        write_text_file(model_path(folder, number, extension), text);
    if (!problem.empty())
      r.problems.push_back(problem);
  }
}

// Why an unsatisfiable item has no core, as standard error tells it.
const char* const timeout_message =
    "the search was stopped at the --timeout limit";

std::string no_core_message(const batch_item& item, const std::string& why) {
  return "no core for " + item.source + ":" + std::to_string(item.line) +
         ": " + why;
}

// In the child: the core of an unsatisfiable formula as written (a CL
// problem, decided as its translation, has none).
void report_core(const batch_item& item, const embed::decide_options& options,
                 decision_record& r) {
  if (!item.translation.empty())
    return;
  embed::decide_options trials = options;
  trials.which = core_engine();
  core_search found = find_core(item.formula, trials);
  r.core = std::move(found.core);
  r.core_seconds = found.seconds;
  if (found.stopped)
    r.problems.push_back(no_core_message(item, timeout_message));
  else if (!found.problem.empty())
    r.problems.push_back(no_core_message(item, found.problem));
}

// What a child does with its formula besides deciding it.
struct child_tasks {
  std::string dot_folder;   // empty: no pictures
  bool with_model = false;
  std::string model_folder; // empty: models checked, not written
  bool with_core = false;
  bool explain = false;
};

// In the child: the decision of one formula and, when asked, its pictures,
// its model or its core.
decision_record decide_one(const batch_item& item, std::size_t number,
                           const child_tasks& tasks,
                           const embed::decide_options& base,
                           const interim_sender& send) {
  const std::string& dot_folder = tasks.dot_folder;
  embed::decide_options options = base;
  options.with_graphs = !dot_folder.empty();
  options.with_model = tasks.with_model;
  options.with_explanation = tasks.explain;
  // The pictures show no more of an edge's move vectors than this.
  options.moves_text_limit = longest_edge_label;
  if (!item.error.empty()) {
    decision_record r;
    r.error_message = item.error;
    return r;
  }
  embed::decision d = embed::decide(item.decided_text(), options);
  decision_record r = record_of(d, tasks.explain);
  if (options.with_graphs && d.outcome != embed::verdict::error) {
    for (auto [graph, snapshot] :
         {std::pair{"pretableau", &d.pretableau},
          std::pair{"tableau", &d.tableau}}) {
      // Removed vertices are marked where they are drawn: the pre-tableau.
      const auto* removed =
          tasks.explain && snapshot == &d.pretableau ? &d.eliminated : nullptr;
      std::string problem =
          write_text_file(dot_path(dot_folder, number, graph),
                          dot_of_graph(*snapshot, graph, removed));
      if (!problem.empty())
        r.problems.push_back(problem);
    }
  }
  if (options.with_model)
    write_model(d, item, number, tasks.model_folder, r);
  if (tasks.with_core && d.outcome == embed::verdict::unsatisfiable) {
    d = embed::decision{}; // the search may need the memory of the graphs
    send(r); // the verdict stands should the search run out of time
    report_core(item, base, r);
  }
  return r;
}

// The report a record is made from: the child's final one or, when the
// child ran out of time or died in the core search, the interim one it sent
// with its verdict; null when there is neither.
const decision_record* report_of(const job_outcome& o) {
  if (o.how == ending::reported)
    return &o.report;
  return o.interim ? &*o.interim : nullptr;
}

// The record of an item as vorn-check prints it: the child's report, a
// timeout or the child's failure, where the item was read.
decision_record batch_record(const batch_item& item, const job_outcome& o,
                             const child_tasks& tasks, embed::engine engine) {
  const decision_record* report = report_of(o);
  decision_record r;
  if (!report) {
    r.verdict = o.how == ending::timed_out ? embed::verdict::stopped
                                           : embed::verdict::error;
    r.error_message = o.failure;
  } else if (report->decided()) {
    r = *report;
    r.problems.clear(); // told on standard error
  } else {
    r.verdict = report->verdict;
    r.error_message = report->error_message;
  }
  r.source = item.source;
  r.line = item.line;
  r.formula = item.formula;
  r.engine = engine;
  // A satisfiable verdict stands only with a model that passed the check.
  if (tasks.with_model && r.verdict == embed::verdict::satisfiable &&
      !r.certified.value_or(false)) {
    r.verdict = embed::verdict::error;
    r.error_message = r.model_states
                          ? "the model built for this satisfiable formula "
                            "fails the model check"
                          : "no model could be built for this satisfiable "
                            "formula: " +
                                r.model_problem;
    r.certified = false;
  }
  return r;
}

// The ranks in a batch of `size` items of the ones a shard decides.
std::vector<std::size_t> shard_ranks(std::size_t size, shard_spec shard) {
  std::vector<std::size_t> ranks;
  for (std::size_t i = shard.index - 1; i < size; i += shard.count)
    ranks.push_back(i);
  return ranks;
}

// Makes the folder of an option; "" or a message naming it.
std::string prepare_folder(const std::string& option,
                           const std::string& folder) {
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec)
    return option + ": cannot create the folder '" + folder +
           "': " + ec.message();
  if (!std::filesystem::is_directory(folder, ec))
    return option + ": '" + folder + "' is not a folder";
  return "";
}

} // namespace

std::string write_text_file(const std::string& path, const std::string& text) {
  int fd;
  do
    fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  while (fd < 0 && errno == EINTR);
  if (fd < 0)
    return "cannot write '" + path + "': " + std::strerror(errno);
  std::string_view rest = text;
  std::string problem;
  while (!rest.empty()) {
    ssize_t n = ::write(fd, rest.data(), rest.size());
    if (n < 0 && errno == EINTR)
      continue;
    if (n < 0) {
      problem = "cannot write '" + path + "': " + std::strerror(errno);
      break;
    }
    rest.remove_prefix(static_cast<std::size_t>(n));
  }
  if (::close(fd) != 0 && problem.empty())
    problem = "cannot write '" + path + "': " + std::strerror(errno);
  return problem;
}

int run_check(const std::string& program, const std::vector<std::string>& words,
              std::istream& in, std::ostream& out, std::ostream& err,
              std::ostream* progress, const embed::decide_options& base) {
  auto parsed = parse_check_options(words);
  if (auto* e = std::get_if<option_error>(&parsed)) {
    err << program << ": " << e->message << "\n" << check_usage(program);
    err.flush();
    return 2;
  }
  check_options options = std::get<check_options>(parsed);
  if (options.help) {
    out << check_usage(program);
    out.flush();
    return 0;
  }

  bool all_fine = true;
  auto complain = [&](const std::string& message) {
    if (progress)
      *progress << "\r\033[K";
    err << program << ": " << message << "\n";
    err.flush();
    all_fine = false;
  };

  batch b = read_batch(options.sources, in, options.cl_agents);
  for (const std::string& problem : b.problems)
    complain(problem);
  if (!options.dot_directory.empty()) {
    if (std::string problem = prepare_folder("--dot", options.dot_directory);
        !problem.empty()) {
      complain(problem + "; no pictures are written");
      options.dot_directory.clear();
    }
  }
  const bool with_model = !options.model_directory.empty();
  if (with_model) {
    if (std::string problem =
            prepare_folder("--model", options.model_directory);
        !problem.empty()) {
      // Models are still built and checked; only their files are lost.
      complain(problem + "; no model files are written");
      options.model_directory.clear();
    }
  }

  const child_tasks tasks{options.dot_directory, with_model,
                          options.model_directory, options.core,
                          options.explain};
  const record_columns columns{with_model, options.core, options.explain};
  if (options.format == output_format::csv)
    out << csv_header(options.engine, with_model, options.core,
                      options.explain);
  out.flush();

  embed::decide_options engine_options = base;
  engine_options.which = options.engine;
  pool_limits limits{options.timeout_seconds, options.jobs, options.memory_mb};
  // Job i decides the batch's item ranks[i], numbered as in the whole batch.
  const std::vector<std::size_t> ranks =
      shard_ranks(b.items.size(), options.shard);
  pool_callbacks callbacks;
  callbacks.work = [&](std::size_t i, const interim_sender& send) {
    // The child stops its decision at the limit, before the parent, which
    // waits a little longer, has to kill it.
    embed::decide_options child_options = engine_options;
    if (options.timeout_seconds > 0)
      child_options.deadline =
          std::chrono::steady_clock::now() +
          std::chrono::duration_cast<std::chrono::steady_clock::duration>(
              std::chrono::duration<double>(options.timeout_seconds));
    return decide_one(b.items[ranks[i]], ranks[i] + 1, tasks, child_options,
                      send);
  };
  callbacks.done = [&](std::size_t job, const job_outcome& o) {
    const std::size_t i = ranks[job];
    const decision_record r = batch_record(b.items[i], o, tasks, options.engine);
    if (!r.decided())
      all_fine = false;
    if (const decision_record* report = report_of(o))
      for (const std::string& problem : report->problems)
        complain(problem);
    if (o.how != ending::reported && o.interim)
      complain(no_core_message(
          b.items[i], o.how == ending::timed_out
                          ? timeout_message
                          : o.failure));
    out << format_record(r, columns, options.format);
    out.flush();
  };
  if (progress) {
    callbacks.progress = [&](std::size_t finished, std::size_t running) {
      *progress << "\r\033[K" << program << ": " << finished << "/"
                << ranks.size() << " done, " << running << " running";
      progress->flush();
    };
  }
  run_in_children(ranks.size(), limits, callbacks);
  if (progress) {
    *progress << "\r\033[K";
    progress->flush();
  }
  return all_fine ? 0 : 1;
}

} // namespace vorn::tools
