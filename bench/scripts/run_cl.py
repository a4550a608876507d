#!/usr/bin/env python3
"""The coalition-logic table: each engine of vorn-check, and any CL prover
found on the PATH, on the problems of the field and two generated families.

    bench/scripts/run_cl.py [options] > table.md

Rows:
  - the 22 problems of CL_BENCH/examples, each verdict checked against
    CL_BENCH/verdicts.tsv, with its time;
  - php_cl n = 1..PHP_MAX (vorn-gen --clf php_cl n), unsatisfiable;
  - cnf3_cl L for each size, over SEEDS seeds: how many decided, median and
    largest time of those decided.
Every input is a .clf file, the same for every column. A vorn engine's time
is the processor time its record reports (the decision, in the child that
vorn-check starts); a prover's is the processor time of its process. Each
problem gets its own process with the time limit (wall clock) and the
address-space limit. Once a column fails at php_cl n, the larger n are not
run for it; once it decides no seed of a cnf3_cl size, the larger sizes are
not run for it ("-" in the table).

A prover is run as `NAME FILE`, killed at the time limit; its verdict is the
last of "unsatisfiable" or "satisfiable" (any case) in its output.
Progress goes to standard error.
"""

import argparse
import json
import os
import re
import resource
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

REPO = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))


def parse_arguments():
    p = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    p.add_argument("--build", default=os.path.join(REPO, "build", "release"),
                   help="build folder with tools/vorn-check and tools/vorn-gen")
    p.add_argument("--cl-bench",
                   default=os.environ.get(
                       "VORN_CL_BENCH",
                       os.path.join(REPO, "..", "shared", "cl-bench")),
                   help="folder of the field's problems (examples/, "
                        "verdicts.tsv)")
    p.add_argument("--timeout", type=float, default=60,
                   help="seconds per problem (default 60)")
    p.add_argument("--memory-mb", type=int, default=8192,
                   help="address-space limit per problem (default 8192)")
    p.add_argument("--engines", default=None,
                   help="comma list of vorn-check engines (default: exact, "
                        "and fast when vorn-check has --engine)")
    p.add_argument("--engine-timeout", action="append", default=[],
                   metavar="ENGINE=SECONDS",
                   help="a smaller limit for one engine, e.g. exact=10")
    p.add_argument("--provers",
                   default=os.environ.get(
                       "CL_PROVERS", "clprover cl-prover clres cl-resolution"),
                   help="command names of CL provers to look for on the PATH")
    p.add_argument("--php-max", type=int, default=10)
    p.add_argument("--cnf-sizes", default="10,20,30,50,100")
    p.add_argument("--seeds", type=int, default=20,
                   help="seeds 1..SEEDS per cnf3_cl size")
    p.add_argument("--only", default="examples,php,cnf",
                   help="which row groups to run")
    return p.parse_args()


class Column:
    """One engine of vorn-check, or one prover command."""

    def __init__(self, title, limit):
        self.title = title
        self.limit = limit

    def decide(self, path, memory_mb):
        """(verdict, processor seconds or None)."""
        raise NotImplementedError


class Engine(Column):
    def __init__(self, check, engine, with_flag, limit):
        super().__init__(engine, limit)
        self.check = check
        self.engine = engine
        self.with_flag = with_flag

    def decide(self, path, memory_mb):
        command = [self.check, "-F", path, "--format=json",
                   "--timeout=%g" % self.limit, "--memory=%d" % memory_mb]
        if self.with_flag:
            command.append("--engine=" + self.engine)
        done = subprocess.run(command, capture_output=True, text=True,
                              timeout=self.limit + 60)
        lines = [l for l in done.stdout.splitlines() if l.startswith("{")]
        if len(lines) != 1:
            return "error: " + done.stderr.strip()[:80], None
        record = json.loads(lines[0])
        verdict = record["verdict"]
        seconds = [v for k, v in record.items()
                   if k.endswith("seconds") and isinstance(v, (int, float))]
        return verdict, (sum(seconds) if seconds else None)


class Prover(Column):
    def __init__(self, command, limit):
        super().__init__(os.path.basename(command), limit)
        self.command = command

    def decide(self, path, memory_mb):
        limit_bytes = memory_mb * 1024 * 1024

        def limits():
            resource.setrlimit(resource.RLIMIT_AS, (limit_bytes, limit_bytes))
            os.setsid()

        # The output goes to a file: a pipe could fill up and stall the
        # prover while nobody reads it.
        output_file = tempfile.TemporaryFile()
        process = subprocess.Popen([self.command, path], stdout=output_file,
                                   stderr=subprocess.STDOUT,
                                   preexec_fn=limits)
        start = time.monotonic()
        timed_out = False
        while True:
            pid, status, usage = os.wait4(process.pid, os.WNOHANG)
            if pid:
                break
            if time.monotonic() - start > self.limit:
                os.killpg(process.pid, signal.SIGKILL)
                pid, status, usage = os.wait4(process.pid, 0)
                timed_out = True
                break
            time.sleep(0.01)
        process.returncode = 0  # already reaped
        output_file.seek(0)
        output = output_file.read().decode("utf-8", "replace")
        output_file.close()
        if timed_out:
            return "timeout", None
        found = re.findall(r"(unsatisfiable|satisfiable)", output.lower())
        seconds = usage.ru_utime + usage.ru_stime
        if not found:
            return "error: no verdict (exit %d)" % (status >> 8), seconds
        return found[-1], seconds


def cell(verdict, seconds, expected=None):
    if verdict in ("satisfiable", "unsatisfiable"):
        text = "%s %.3f s" % ("sat" if verdict == "satisfiable" else "unsat",
                               seconds if seconds is not None else 0)
        if expected and verdict != expected:
            text = "**WRONG** " + text
        return text
    if verdict == "timeout":
        return "timeout"
    if "unexpected error" in verdict or "memory" in verdict:
        return "out of memory"
    return verdict.replace("|", "/")


def decided(verdict):
    return verdict in ("satisfiable", "unsatisfiable")


def cells_until_failure(columns, stopped, make_cell):
    """A row's cells: make_cell(column) gives (text, success); a column
    that failed once (in `stopped`) gets "-" from then on."""
    cells = []
    for c in columns:
        if c.title in stopped:
            cells.append("-")
            continue
        text, success = make_cell(c)
        if not success:
            stopped.add(c.title)
        cells.append(text)
    return cells


def log(message):
    print(message, file=sys.stderr, flush=True)


def main():
    a = parse_arguments()
    check = os.path.join(a.build, "tools", "vorn-check")
    gen = os.path.join(a.build, "tools", "vorn-gen")
    for program in (check, gen):
        if not os.access(program, os.X_OK):
            sys.exit("run_cl.py: %s not found: build first" % program)
    examples = os.path.join(a.cl_bench, "examples")
    if "examples" in a.only and not os.path.isdir(examples):
        sys.exit("run_cl.py: no folder %s (give --cl-bench)" % examples)

    help_text = subprocess.run([check, "--help"], capture_output=True,
                               text=True).stdout
    has_engines = "--engine" in help_text
    engines = (a.engines.split(",") if a.engines
               else ["exact", "fast"] if has_engines else ["exact"])
    limits = dict(item.split("=", 1) for item in a.engine_timeout)
    columns = [Engine(check, e, has_engines, float(limits.get(e, a.timeout)))
               for e in engines]
    for name in a.provers.split():
        found = shutil.which(name)
        if found:
            columns.append(Prover(found, a.timeout))
    log("columns: " + ", ".join(c.title for c in columns))

    work = tempfile.mkdtemp(prefix="vorn_cl_")
    header = ("| inputs | " + " | ".join(
        c.title + (" (%gs)" % c.limit if c.limit != a.timeout else "")
        for c in columns) + " |")
    rule = "|---|" + "---|" * len(columns)
    print("Limits: %g s and %d MB per problem. Times: processor seconds."
          % (a.timeout, a.memory_mb))
    print()

    if "examples" in a.only:
        expected = {}
        with open(os.path.join(a.cl_bench, "verdicts.tsv")) as table:
            for line in table:
                name, _, verdict = line.strip().partition("\t")
                if name.endswith(".clf"):
                    expected[name] = verdict
        print(header)
        print(rule)
        summary = {c.title: [] for c in columns}
        wrong = {c.title: 0 for c in columns}
        for name in sorted(os.listdir(examples)):
            if not name.endswith(".clf"):
                continue
            cells = []
            for c in columns:
                log("%s: %s" % (c.title, name))
                verdict, seconds = c.decide(os.path.join(examples, name),
                                            a.memory_mb)
                if decided(verdict) and verdict == expected.get(name):
                    summary[c.title].append(seconds or 0)
                elif decided(verdict):
                    wrong[c.title] += 1
                cells.append(cell(verdict, seconds, expected.get(name)))
            print("| %s (%s) | %s |" % (name, expected.get(name, "?"),
                                        " | ".join(cells)))
        total = len([n for n in os.listdir(examples) if n.endswith(".clf")])
        cells = []
        for c in columns:
            times = summary[c.title]
            text = "%d of %d right" % (len(times), total)
            if times:
                text += ", median %.3f s, max %.3f s" % (
                    statistics.median(times), max(times))
            if wrong[c.title]:
                text += ", **%d wrong**" % wrong[c.title]
            cells.append(text)
        print("| **all 22** | %s |" % " | ".join(cells))
        print()

    if "php" in a.only:
        print(header)
        print(rule)
        stopped = set()
        for n in range(1, a.php_max + 1):
            subprocess.run([gen, "--clf=" + work, "php_cl", str(n)],
                           check=True, capture_output=True)
            path = os.path.join(work, "php_cl-%d.clf" % n)

            def php_cell(c):
                log("%s: php_cl %d" % (c.title, n))
                verdict, seconds = c.decide(path, a.memory_mb)
                return cell(verdict, seconds, "unsatisfiable"), decided(verdict)

            print("| php_cl %d | %s |" % (n, " | ".join(
                cells_until_failure(columns, stopped, php_cell))))
        print()

    if "cnf" in a.only:
        print(header)
        print(rule)
        stopped = set()
        seen = {}  # (seed, size) -> {column: verdict}
        for size in [int(s) for s in a.cnf_sizes.split(",")]:
            subprocess.run([gen, "--clf=" + work, "cnf3_cl",
                            "1..%d" % a.seeds, str(size)],
                           check=True, capture_output=True)

            def cnf_cell(c):
                times, unsat = [], 0
                for seed in range(1, a.seeds + 1):
                    log("%s: cnf3_cl %d %d" % (c.title, seed, size))
                    verdict, seconds = c.decide(
                        os.path.join(work, "cnf3_cl-%d-%d.clf" % (seed, size)),
                        a.memory_mb)
                    if decided(verdict):
                        times.append(seconds or 0)
                        unsat += verdict == "unsatisfiable"
                        seen.setdefault((seed, size), {})[c.title] = verdict
                text = "%d of %d" % (len(times), a.seeds)
                if times:
                    text += " (%d unsat), median %.3f s, max %.3f s" % (
                        unsat, statistics.median(times), max(times))
                return text, bool(times)

            print("| cnf3_cl L=%d, %d seeds | %s |" % (size, a.seeds, " | ".join(
                cells_until_failure(columns, stopped, cnf_cell))))
        print()
        differ = sorted(key for key, by in seen.items()
                        if len(set(by.values())) > 1)
        for seed, size in differ:
            print("**Verdicts differ** on cnf3_cl %d %d: %s" % (
                seed, size, ", ".join("%s %s" % item
                                      for item in seen[(seed, size)].items())))
        if not differ:
            print("Every cnf3_cl verdict given by two columns agrees.")
        print()
    shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
