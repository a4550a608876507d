"""The README's example commands and Python session print what the README
shows, times masked (scripts/shown_outputs.py runs them; its "update"
brings the README up to date from a real run)."""

import sys

from conftest import repository

sys.path.insert(0, str(repository / "scripts"))
import shown_outputs  # noqa: E402


def test_the_readme_shows_what_its_examples_print(build_dir):
    lines, examples = shown_outputs.run_readme(build_dir.resolve())
    kinds = {e.kind for e in examples}
    assert kinds == {"shell", "python"} and len(examples) > 20
    stale = shown_outputs.differences(examples)
    assert not stale, (
        "the README shows other outputs than its examples print "
        "(scripts/shown_outputs.py update rewrites them):\n\n" + "\n\n".join(stale)
    )


def test_a_stale_output_is_caught_and_times_are_not():
    lines = [
        "```",
        "$ vorn-check -f p",
        "-f:1: satisfiable  pre-tableau 1+1  tableau 0+1  seconds 0.000244 0.000004 0.000004  p",
        "```",
        "```pycon",
        ">>> len(x)",
        "3",
        "```",
    ]
    shell, python = shown_outputs.read_examples(lines)
    assert [e.source for e in shell] == ["vorn-check -f p"]
    assert python[0].source == ["len(x)"] and python[0].shown == ["3"]
    shell[0].printed = [lines[2].replace("0.000244", "0.123456")]
    python[0].printed = ["4"]
    found = shown_outputs.differences(shell + python)
    assert len(found) == 1 and found[0].startswith("len(x)") and "+4" in found[0]
