#!/usr/bin/python3
"""The README's examples and the tutorial's outputs, run for real.

    scripts/shown_outputs.py check [BUILD]     runs the README's examples and says
                                          where what they print differs from
                                          what the README shows (status 1)
    scripts/shown_outputs.py update [BUILD]    writes what they print into the
                                          README where it differs, and the
                                          outputs of a fresh run into
                                          docs/tutorial.ipynb where they
                                          differ

BUILD is a release build folder (default build/release) with the programs and
the Python module. The examples are the README's fenced blocks of shell
sessions (lines "$ COMMAND" followed by what it prints) and of Python
sessions (```pycon: ">>> " and "... " lines followed by what they print).
The shell blocks run in order in one scratch folder, each in one shell, with
the build's programs first on the PATH; standard error is not shown. A
"$ cat FILE" of a file that no earlier command made is the README giving that
file: its shown text is written to it first. Numbers with a decimal point
(times) are masked in the comparison; the scratch folder's path is shown
as SCRATCH.
"""

import difflib
import json
import os
import pathlib
import re
import subprocess
import sys
import tempfile

repository = pathlib.Path(__file__).resolve().parents[1]
readme = repository / "README.md"
tutorial = repository / "docs" / "tutorial.ipynb"
marker = "\x1e-- end of command --\x1e"
decimal = re.compile(r"(?<![\w.])\d+\.\d+(?:e-?\d+)?")


def mask(text):
    """Text with its times masked."""
    return decimal.sub("T", text)


class Example:
    """One command or Python statement of the README and what it shows."""

    def __init__(self, kind, source, shown, first_line, last_line):
        self.kind = kind  # "shell" or "python"
        self.source = source  # the command, or the statement's lines
        self.shown = shown  # the lines shown after it
        self.first_line = first_line  # README line index of the output
        self.last_line = last_line  # one past its last line
        self.printed = None  # the lines it printed, once run


def read_examples(lines):
    """The examples of the README's lines, in blocks of one kind."""
    blocks = []
    fence = None
    for i, line in enumerate(lines):
        if fence is None and line.startswith("```"):
            fence = (i, line[3:].strip())
        elif fence is not None and line.startswith("```"):
            start, language = fence
            body = list(range(start + 1, i))
            if language == "pycon":
                blocks.append(python_examples(lines, body))
            elif language == "" and any(lines[j].startswith("$ ") for j in body):
                blocks.append(shell_examples(lines, body))
            fence = None
    return [b for b in blocks if b]


def shell_examples(lines, body):
    out = []
    for j in body:
        if lines[j].startswith("$ "):
            out.append(Example("shell", lines[j][2:], [], j + 1, j + 1))
        elif out:
            out[-1].shown.append(lines[j])
            out[-1].last_line = j + 1
    return out


def python_examples(lines, body):
    out = []
    for j in body:
        if lines[j].startswith(">>> "):
            out.append(Example("python", [lines[j][4:]], [], j + 1, j + 1))
        elif lines[j].startswith("... ") or lines[j] == "...":
            out[-1].source.append(lines[j][4:])
            out[-1].first_line = out[-1].last_line = j + 1
        elif out:
            out[-1].shown.append(lines[j])
            out[-1].last_line = j + 1
    return out


def run_shell_block(block, scratch, build):
    """Runs a block's commands in one shell; each example gets its lines."""
    script = []
    for e in block:
        target = re.fullmatch(r"cat (\S+)", e.source)
        if target and not (scratch / target.group(1)).exists():
            (scratch / target.group(1)).write_text("".join(l + "\n" for l in e.shown))
        script.append(f"{e.source}\nstatus=$?\nprintf '%s\\n' '{marker}'\n(exit $status)\n")
    env = dict(os.environ)
    env["PATH"] = os.pathsep.join(
        [str(build / "tools"), str(build / "driver"), env.get("PATH", "")]
    )
    done = subprocess.run(
        ["bash", "-c", "".join(script)], cwd=scratch, env=env, text=True,
        stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, timeout=600,
    )
    outputs = done.stdout.split(marker + "\n")
    for e, printed in zip(block, outputs):
        e.printed = printed.splitlines()


# Runs in a fresh Python: reads the statements, prints what each shows as
# the interactive interpreter would, as a JSON list.
python_runner = r"""
import contextlib, io, json, sys
statements = json.load(sys.stdin)
namespace = {"__name__": "__main__"}
shown = []
for source in statements:
    out = io.StringIO()
    with contextlib.redirect_stdout(out):
        try:
            exec(compile(source + "\n", "<README>", "single"), namespace)
        except Exception as e:
            kind = type(e)
            module = "vorn" if kind.__module__.startswith("vorn") else kind.__module__
            name = kind.__qualname__ if module == "builtins" else f"{module}.{kind.__qualname__}"
            print("Traceback (most recent call last):\n  ...\n" + f"{name}: {e}")
    shown.append(out.getvalue())
json.dump(shown, sys.__stdout__)
"""


def run_python_block(block, build):
    env = dict(os.environ)
    env["PYTHONPATH"] = str(build / "python")
    done = subprocess.run(
        ["/usr/bin/python3", "-c", python_runner], env=env, text=True,
        input=json.dumps(["\n".join(e.source) for e in block]),
        stdout=subprocess.PIPE, check=True, timeout=600,
    )
    for e, printed in zip(block, json.loads(done.stdout)):
        e.printed = printed.splitlines()


def run_readme(build):
    """The README's lines and its examples, each run."""
    lines = readme.read_text().split("\n")
    blocks = read_examples(lines)
    with tempfile.TemporaryDirectory(prefix="vorn-readme-") as scratch:
        scratch = pathlib.Path(scratch)
        for block in blocks:
            if block[0].kind == "shell":
                run_shell_block(block, scratch, build)
            else:
                run_python_block(block, build)
        for block in blocks:
            for e in block:
                e.printed = [l.replace(str(scratch), "SCRATCH") for l in e.printed]
    return lines, [e for block in blocks for e in block]


def differences(examples):
    """A unified diff per example whose printed lines differ, masked."""
    out = []
    for e in examples:
        if differs(e):
            shown = [mask(l) for l in e.shown]
            printed = [mask(l) for l in e.printed]
            source = e.source if e.kind == "shell" else "\n".join(e.source)
            diff = difflib.unified_diff(
                shown, printed, f"README.md line {e.first_line + 1} (shown)",
                "printed", lineterm="")
            out.append(f"{source}\n" + "\n".join(diff))
    return out


def differs(e):
    return [mask(l) for l in e.shown] != [mask(l) for l in e.printed]


def update_readme(lines, examples):
    """Writes the printed lines of the examples that differ (beyond their
    times) into the README; returns how many."""
    stale = [e for e in examples if differs(e)]
    for e in sorted(stale, key=lambda e: e.first_line, reverse=True):
        lines[e.first_line:e.last_line] = e.printed
    readme.write_text("\n".join(lines))
    return len(stale)


def update_tutorial(build):
    """Stores a fresh run's outputs in the tutorial when they differ (beyond
    their times) from the stored ones; returns whether they did."""
    import nbformat

    stored = nbformat.read(tutorial, as_version=4)
    with tempfile.TemporaryDirectory(prefix="vorn-tutorial-") as folder:
        fresh = execute_notebook(tutorial, build, folder)
    if notebook_outputs(fresh) == notebook_outputs(stored):
        return False
    nbformat.write(fresh, tutorial)
    return True


def execute_notebook(path, build, folder):
    """The notebook at path run from its first cell to its last in folder."""
    import nbclient
    import nbformat

    notebook = nbformat.read(path, as_version=4)
    nbclient.NotebookClient(
        notebook, timeout=300, kernel_name="python3",
        resources={"metadata": {"path": str(folder)}},
    ).execute(env={**os.environ, "PYTHONPATH": str(build / "python")})
    return notebook


def notebook_outputs(notebook):
    """What each code cell shows, masked: its texts and, for pictures, only
    their kind (Graphviz's drawing of a picture may vary with its version)."""
    out = []
    for cell in notebook.cells:
        if cell.cell_type != "code":
            continue
        shown = []
        for output in cell.get("outputs", []):
            if output.get("output_type") == "stream":
                shown.append((output["name"], mask(output["text"])))
            elif output.get("output_type") == "error":
                shown.append(("error", output["ename"] + ": " + mask(output["evalue"])))
            for kind, value in sorted(output.get("data", {}).items()):
                text = value if isinstance(value, str) else "".join(value)
                shown.append((kind, "" if kind.startswith("image/") else mask(text)))
        out.append(shown)
    return out


def main(argv):
    if len(argv) < 2 or argv[1] not in ("check", "update"):
        sys.exit(__doc__)
    build = pathlib.Path(argv[2] if len(argv) > 2 else repository / "build" / "release").resolve()
    lines, examples = run_readme(build)
    if argv[1] == "check":
        found = differences(examples)
        for d in found:
            print(d, end="\n\n")
        print(f"{len(examples)} README examples, {len(found)} differ")
        return 1 if found else 0
    stale = update_readme(lines, examples)
    print(f"{len(examples)} README examples, {stale} brought up to date")
    print("the tutorial's outputs", "brought up to date" if update_tutorial(build) else "unchanged")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
