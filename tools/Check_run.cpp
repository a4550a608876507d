#include "tools/Check_run.hpp"

#include "tools/Batch_input.hpp"
#include "batch/Decision_pool.hpp"
#include "model/Model_json.hpp"
#include "formats/Dot_writer.hpp"
#include "formats/Model_dot.hpp"
#include "questions/Unsat_core.hpp"
#include "report/Output_failure.hpp"

#include <chrono>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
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

// In the child: the model's files and what the report says of it.
void report_model(const embed::decision& d, std::size_t number,
                  const std::string& folder, child_report& r) {
  r.model_problem = d.model_problem;
  if (!d.model)
    return;
  r.model_states = d.model->model.states.size();
  r.certified = d.model->certified;
  r.model_seconds = d.model->seconds;
  if (folder.empty())
    return; // the folder could not be made: checked, not written
  for (auto [extension, text] :
       {std::pair{"json", model::write_model_json(d.model->model)},
        std::pair{"dot", dot_of_model(d.model->model, "model")}}) {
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
                 child_report& r) {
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
child_report decide_one(const batch_item& item, std::size_t number,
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
  child_report r;
  if (!item.error.empty()) {
    r.error_message = item.error;
    return r;
  }
  embed::decision d = embed::decide(item.decided_text(), options);
  r.outcome = d.outcome;
  r.error_message = d.error_message;
  r.engine = d.used;
  r.counts = d.counts;
  r.times = d.times;
  r.seconds = d.seconds;
  r.figures = d.figures;
  if (tasks.explain && d.outcome != embed::verdict::error)
    r.eliminated = d.eliminated;
  // A stopped decision has no graphs to show, only empty pictures.
  const bool decided = d.outcome == embed::verdict::satisfiable ||
                       d.outcome == embed::verdict::unsatisfiable;
  if (options.with_graphs && decided) {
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
    report_model(d, number, tasks.model_folder, r);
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
const child_report* report_of(const job_outcome& o) {
  if (o.how == ending::reported)
    return &o.report;
  return o.interim ? &*o.interim : nullptr;
}

check_record record_of(const batch_item& item, const job_outcome& o,
                       const child_tasks& tasks, embed::engine engine) {
  check_record r;
  r.source = item.source;
  r.line = item.line;
  r.formula = item.formula;
  r.with_model = tasks.with_model;
  r.with_core = tasks.with_core;
  r.with_explanation = tasks.explain;
  r.engine = engine;
  const child_report* report = report_of(o);
  if (!report) {
    r.verdict = o.how == ending::timed_out ? "timeout" : "error: " + o.failure;
    return r;
  }
  if (report->outcome == embed::verdict::error) {
    r.verdict = "error: " + report->error_message;
    return r;
  }
  if (report->outcome == embed::verdict::stopped) {
    r.verdict = "timeout"; // the child stopped itself at the limit
    return r;
  }
  if (report->outcome == embed::verdict::memory) {
    r.verdict = "memory"; // the --memory limit was reached
    return r;
  }
  r.verdict = embed::verdict_name(report->outcome);
  r.decided = true;
  r.counts = report->counts;
  r.times = report->times;
  r.model_states = report->model_states;
  r.certified = report->certified;
  r.model_seconds = report->model_seconds;
  r.core = report->core;
  r.core_seconds = report->core_seconds;
  r.eliminated = report->eliminated;
  // A satisfiable verdict stands only with a model that passed the check.
  if (tasks.with_model && report->outcome == embed::verdict::satisfiable &&
      !report->certified.value_or(false)) {
    r.decided = false;
    r.verdict = report->model_states
                    ? "error: the model built for this satisfiable "
                      "formula fails the model check"
                    : "error: no model could be built for this "
                      "satisfiable formula: " +
                          report->model_problem;
    r.certified = false;
  }
  r.seconds = report->seconds;
  r.figures = report->figures;
  return r;
}

// A job: an item of the batch and its rank there, from 0 (its files are
// numbered rank + 1).
struct batch_job {
  std::size_t rank;
  batch_item item;
};

// The jobs of a shard, made from the batch as it is read; the items of the
// jobs not yet handed over are kept, the others given back.
class job_source {
public:
  job_source(batch_reader& reader, shard_spec shard,
             std::function<void(const std::string&)> complain)
      : reader_(reader), shard_(shard), complain_(std::move(complain)) {}

  job_feed::state advance() {
    if (stopped_)
      return job_feed::state::none;
    while (true) {
      batch_reader::step s = reader_.next(false);
      switch (s.what) {
      case batch_reader::step::kind::item:
        if (rank_++ % shard_.count != shard_.index - 1)
          continue;
        jobs_.emplace(known_++, batch_job{rank_ - 1, std::move(s.item)});
        return job_feed::state::ready;
      case batch_reader::step::kind::problem:
        complain_(s.problem);
        continue;
      case batch_reader::step::kind::waiting:
        return job_feed::state::waiting;
      case batch_reader::step::kind::end:
        ended_ = true;
        return job_feed::state::none;
      }
    }
  }

  int wait_fd() const { return reader_.wait_fd(); }
  const batch_job& job(std::size_t i) const { return jobs_.at(i); }
  void forget(std::size_t i) { jobs_.erase(i); }
  // No more jobs start (their records could not be written).
  void stop() { stopped_ = true; }
  // The number of jobs, once the input has ended.
  std::optional<std::size_t> total() const {
    return ended_ ? std::optional<std::size_t>(known_) : std::nullopt;
  }

private:
  batch_reader& reader_;
  shard_spec shard_;
  std::function<void(const std::string&)> complain_;
  std::map<std::size_t, batch_job> jobs_;
  std::size_t rank_ = 0;  // the items read
  std::size_t known_ = 0; // the jobs made
  bool ended_ = false;
  bool stopped_ = false;
};

// Removes the partial files of job `number` (see write_text_file).
void remove_partial_files(const child_tasks& tasks, std::size_t number) {
  std::vector<std::string> paths;
  if (!tasks.dot_folder.empty())
    for (const char* graph : {"pretableau", "tableau"})
      paths.push_back(dot_path(tasks.dot_folder, number, graph));
  if (!tasks.model_folder.empty())
    for (const char* extension : {"json", "dot"})
      paths.push_back(model_path(tasks.model_folder, number, extension));
  for (const std::string& path : paths)
    ::unlink(partial_path(path).c_str());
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

std::string partial_path(const std::string& path) { return path + ".part"; }

std::string write_text_file(const std::string& path, const std::string& text) {
  // Written whole under another name, then renamed: a reader never sees a
  // file cut short, even when the writer is killed on the way.
  const std::string partial = partial_path(path);
  int fd;
  do
    fd = ::open(partial.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC,
                0644);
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
  if (problem.empty() && ::rename(partial.c_str(), path.c_str()) != 0)
    problem = "cannot write '" + path + "': " + std::strerror(errno);
  if (!problem.empty())
    ::unlink(partial.c_str());
  return problem;
}

int run_check(const std::string& program, const std::vector<std::string>& words,
              std::istream& in, std::ostream& out, std::ostream& err,
              std::ostream* progress, const embed::decide_options& base,
              int standard_input_fd) {
  auto parsed = parse_check_options(words);
  if (auto* e = std::get_if<option_error>(&parsed)) {
    err << program << ": " << e->message << "\n" << check_usage(program);
    err.flush();
    return 2;
  }
  check_options options = std::get<check_options>(parsed);
  if (options.help) {
    out << check_usage(program);
    return Report::status_after_output(0, 1, out, err, program);
  }

  bool all_fine = true;
  auto complain = [&](const std::string& message) {
    if (progress)
      *progress << "\r\033[K";
    err << program << ": " << message << "\n";
    err.flush();
    all_fine = false;
  };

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
  const std::string header =
      options.format == output_format::csv
          ? csv_header(options.engine, with_model, options.core,
                       options.explain)
          : "";
  if (!Report::write_and_flush(out, header)) {
    complain(Report::write_failure("standard output") +
             "; nothing is decided");
    return 1;
  }

  embed::decide_options engine_options = base;
  engine_options.which = options.engine;
  pool_limits limits{options.timeout_seconds, options.jobs, options.memory_mb};
  batch_reader reader(options.sources, in, standard_input_fd,
                      options.cl_agents);
  job_source jobs(reader, options.shard, complain);
  bool output_lost = false;
  pool_callbacks callbacks;
  callbacks.work = [&](std::size_t i, const interim_sender& send) {
    // The child stops its decision at the limit, before the parent, which
    // waits a little longer, has to kill it.
    embed::decide_options child_options = engine_options;
    child_options.memory_budget = options.memory_mb << 20;
    if (options.timeout_seconds > 0)
      child_options.deadline =
          std::chrono::steady_clock::now() +
          std::chrono::duration_cast<std::chrono::steady_clock::duration>(
              std::chrono::duration<double>(options.timeout_seconds));
    const batch_job& job = jobs.job(i);
    return decide_one(job.item, job.rank + 1, tasks, child_options, send);
  };
  callbacks.done = [&](std::size_t i, const job_outcome& o) {
    const batch_item item = jobs.job(i).item;
    // A job killed or dead while writing leaves its partial files behind.
    remove_partial_files(tasks, jobs.job(i).rank + 1);
    jobs.forget(i);
    check_record r = record_of(item, o, tasks, options.engine);
    if (!r.decided)
      all_fine = false;
    if (const child_report* report = report_of(o))
      for (const std::string& problem : report->problems)
        complain(problem);
    if (o.how != ending::reported && o.interim)
      complain(no_core_message(
          item, o.how == ending::timed_out ? timeout_message : o.failure));
    if (output_lost)
      return;
    if (!Report::write_and_flush(out, format_record(r, options.format))) {
      output_lost = true;
      complain(Report::write_failure("standard output") +
               "; no more formulas are decided");
      jobs.stop();
    }
  };
  if (progress) {
    callbacks.progress = [&](std::size_t finished, std::size_t running) {
      *progress << "\r\033[K" << program << ": " << finished;
      if (std::optional<std::size_t> total = jobs.total())
        *progress << "/" << *total;
      *progress << " done, " << running << " running";
      progress->flush();
    };
  }
  const job_feed feed{[&] { return jobs.advance(); },
                      [&] { return jobs.wait_fd(); }};
  run_in_children(feed, limits, callbacks);
  if (progress) {
    *progress << "\r\033[K";
    progress->flush();
  }
  if (output_lost) // told already
    return 1;
  return Report::status_after_output(all_fine ? 0 : 1, 1, out, err, program);
}

} // namespace vorn::tools
