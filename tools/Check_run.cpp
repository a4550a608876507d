#include "tools/Check_run.hpp"

#include "tools/Batch_input.hpp"
#include "batch/Decision_pool.hpp"
#include "model/Model_ispl.hpp"
#include "model/Model_json.hpp"
#include "formats/Dot_writer.hpp"
#include "formats/Model_dot.hpp"
#include "questions/Spec_questions.hpp"
#include "questions/Unsat_core.hpp"
#include "report/Clock.hpp"
#include "report/Output_failure.hpp"

#include <algorithm>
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

// In the child: the model's files.
void write_model(const embed::decision& d, const batch_item& item,
                 std::size_t number, const std::string& folder,
                 formats::decision_record& r) {
  if (!d.model || folder.empty())
    return; // the folder could not be made: checked, not written
  std::string ispl;
  try {
    ispl = model::write_model_ispl_with(d.model->model, item.decided_text());
  } catch (const std::exception& e) {
    r.problems.push_back("no ISPL for " + item.source + ":" +
                         std::to_string(item.line) + ": " + e.what());
  }
  for (auto [extension, text] :
       {std::pair{"json", model::write_model_json(d.model->model)},
        std::pair{"dot", formats::dot_of_model(d.model->model, "model")},
        std::pair{"ispl", ispl}}) {
    if (text.empty())
      continue;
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
                 formats::decision_record& r) {
  if (item.cl_problem)
    return;
  embed::decide_options trials =
      item.spec.agents.empty()
          ? options
          : questions::question_options(options, item.spec.agents);
  trials.which = questions::core_engine();
  questions::core_search found = questions::find_core(item.formula, trials);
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
  bool redundant = false;   // a spec's redundant requirements
};

// In the child: what a spec's consistency record adds, when
// asked: the conflicting requirements of an inconsistent one, the
// requirements that the others entail.
void report_spec(const batch_item& item, const child_tasks& tasks,
                          const embed::decide_options& options,
                          formats::decision_record& r) {
  embed::decide_options trials = options;
  trials.which = questions::core_engine();
  const questions::spec_questions questions(item.spec, trials);
  std::string problem;
  if (tasks.with_core && r.verdict == embed::verdict::unsatisfiable) {
    const double start = report::processor_time();
    if (auto core = questions.core(problem)) {
      r.requirement_core.emplace();
      for (std::size_t k : *core)
        r.requirement_core->push_back(item.spec.requirements[k]);
    } else if (!problem.empty()) {
      r.problems.push_back(no_core_message(item, problem));
    }
    r.core_seconds = report::processor_time() - start;
  }
  if (tasks.redundant && r.decided()) {
    problem.clear();
    if (auto found = questions.redundant(problem)) {
      r.redundant.emplace();
      for (std::size_t k : *found)
        r.redundant->push_back(item.spec.requirements[k].name);
    } else {
      r.problems.push_back("no redundant requirements for " + item.source +
                           ": " + problem);
    }
  }
}

// In the child: the decision of one formula and, when asked, its pictures,
// its model or its core.
formats::decision_record decide_one(const batch_item& item, std::size_t number,
                           const child_tasks& tasks,
                           const embed::decide_options& base,
                           const vorn::batch::interim_sender& send) {
  const std::string& dot_folder = tasks.dot_folder;
  embed::decide_options options = base;
  // A question's text is written in the extended language, as is a formula
  // over declared agents.
  if (item.asked || !item.spec.agents.empty())
    options = questions::question_options(options, item.spec.agents);
  options.with_graphs = !dot_folder.empty();
  options.with_model = tasks.with_model;
  options.with_explanation = tasks.explain;
  // The pictures show no more of an edge's move vectors than this.
  options.moves_text_limit = formats::longest_edge_label;
  if (!item.error.empty()) {
    formats::decision_record r;
    r.error_message = item.error;
    return r;
  }
  embed::decision d = embed::decide(item.decided_text(), options);
  formats::decision_record r = formats::record_of(d, tasks.explain);
  // A stopped decision has no graphs to show, only empty pictures.
  if (options.with_graphs && r.decided()) {
    for (auto [graph, snapshot] :
         {std::pair{"pretableau", &d.pretableau},
          std::pair{"tableau", &d.tableau}}) {
      // Removed vertices are marked where they are drawn: the pre-tableau.
      const auto* removed =
          tasks.explain && snapshot == &d.pretableau ? &d.eliminated : nullptr;
      std::string problem =
          write_text_file(dot_path(dot_folder, number, graph),
                          formats::dot_of_graph(*snapshot, graph, removed));
      if (!problem.empty())
        r.problems.push_back(problem);
    }
  }
  if (options.with_model)
    write_model(d, item, number, tasks.model_folder, r);
  if (item.asked == questions::question::consistency) {
    d = embed::decision{}; // the searches may need the memory of the graphs
    send(r); // the verdict stands should they run out of time
    report_spec(item, tasks, base, r);
  } else if (tasks.with_core && !item.asked &&
             d.outcome == embed::verdict::unsatisfiable) {
    d = embed::decision{}; // the search may need the memory of the graphs
    send(r); // the verdict stands should the search run out of time
    report_core(item, base, r);
  }
  return r;
}

// The report a record is made from: the child's final one or, when the
// child ran out of time or died in the core search, the interim one it sent
// with its verdict; null when there is neither.
const formats::decision_record* report_of(const vorn::batch::job_outcome& o) {
  if (o.how == vorn::batch::ending::reported)
    return &o.report;
  return o.interim ? &*o.interim : nullptr;
}

// The record of an item as vorn-check prints it: the child's report, a
// timeout or the child's failure, where the item was read.
formats::decision_record batch_record(const batch_item& item, const vorn::batch::job_outcome& o,
                             const child_tasks& tasks, embed::engine engine) {
  const formats::decision_record* report = report_of(o);
  formats::decision_record r;
  if (!report) {
    r.verdict = o.how == vorn::batch::ending::timed_out ? embed::verdict::stopped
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
  r.asked = item.asked;
  r.name = item.name;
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
  // asked: the question each formula's record answers (--valid,
  // --equivalent-to=other), if any; declared: the agents of each formula
  // (--agents=LIST), if any.
  job_source(batch_reader& reader, shard_spec shard,
             std::function<void(const std::string&)> complain,
             std::optional<questions::question> asked, std::string other,
             std::vector<std::string> declared)
      : reader_(reader), shard_(shard), complain_(std::move(complain)),
        asked_(asked), other_(std::move(other)),
        declared_(std::move(declared)) {}

  vorn::batch::job_feed::state advance() {
    if (stopped_)
      return vorn::batch::job_feed::state::none;
    while (true) {
      batch_reader::step s = reader_.next(false);
      switch (s.what) {
      case batch_reader::step::kind::item:
        if (rank_++ % shard_.count != shard_.index - 1)
          continue;
        s.item = formula_item(std::move(s.item), asked_, other_, declared_);
        jobs_.emplace(known_++, batch_job{rank_ - 1, std::move(s.item)});
        return vorn::batch::job_feed::state::ready;
      case batch_reader::step::kind::problem:
        complain_(s.problem);
        continue;
      case batch_reader::step::kind::waiting:
        return vorn::batch::job_feed::state::waiting;
      case batch_reader::step::kind::end:
        ended_ = true;
        return vorn::batch::job_feed::state::none;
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
  std::optional<questions::question> asked_;
  std::string other_;
  std::vector<std::string> declared_;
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
    for (const char* extension : {"json", "dot", "ispl"})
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
    err << bad_command_line(program, e->message);
    err.flush();
    return 2;
  }
  check_options options = std::get<check_options>(parsed);
  if (options.help) {
    out << check_usage(program);
    return report::status_after_output(0, 1, out, err, program);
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
                          options.explain, options.redundant};
  const bool with_specs = std::any_of(
      options.sources.begin(), options.sources.end(),
      [](const formula_source& s) {
        return s.is_file && problems::is_spec_file(s.value);
      });
  const formats::record_columns columns{
      with_model, options.core, options.explain,
      with_specs || options.valid || options.equivalent_to.has_value(),
      options.redundant};
  const std::string header = options.format == formats::output_format::csv
                                 ? formats::csv_header(options.engine, columns)
                                 : "";
  if (!report::write_and_flush(out, header)) {
    complain(report::write_failure("standard output") +
             "; nothing is decided");
    return 1;
  }

  embed::decide_options engine_options = base;
  engine_options.which = options.engine;
  engine_options.syntax = options.syntax;
  vorn::batch::pool_limits limits{options.timeout_seconds, options.jobs, options.memory_mb};
  batch_reader reader(options.sources, in, standard_input_fd,
                      options.cl_agents, {}, options.declared_agents);
  std::optional<questions::question> asked;
  if (options.valid)
    asked = questions::question::validity;
  if (options.equivalent_to)
    asked = questions::question::equivalence;
  job_source jobs(reader, options.shard, complain, asked,
                  options.equivalent_to.value_or(""), options.declared_agents);
  bool output_lost = false;
  vorn::batch::pool_callbacks callbacks;
  callbacks.work = [&](std::size_t i, const vorn::batch::interim_sender& send) {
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
  callbacks.done = [&](std::size_t i, const vorn::batch::job_outcome& o) {
    const batch_item item = jobs.job(i).item;
    // A job killed or dead while writing leaves its partial files behind.
    remove_partial_files(tasks, jobs.job(i).rank + 1);
    jobs.forget(i);
    const formats::decision_record r = batch_record(item, o, tasks, options.engine);
    if (!r.decided())
      all_fine = false;
    if (const formats::decision_record* report = report_of(o))
      for (const std::string& problem : report->problems)
        complain(problem);
    if (o.how != vorn::batch::ending::reported && o.interim)
      complain(no_core_message(
          item, o.how == vorn::batch::ending::timed_out ? timeout_message : o.failure));
    if (output_lost)
      return;
    if (!report::write_and_flush(out, format_record(r, columns, options.format))) {
      output_lost = true;
      complain(report::write_failure("standard output") +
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
  const vorn::batch::job_feed feed{[&] { return jobs.advance(); },
                      [&] { return jobs.wait_fd(); }};
  vorn::batch::run_in_children(feed, limits, callbacks);
  if (progress) {
    *progress << "\r\033[K";
    progress->flush();
  }
  if (output_lost) // told already
    return 1;
  return report::status_after_output(all_fine ? 0 : 1, 1, out, err, program);
}

} // namespace vorn::tools
