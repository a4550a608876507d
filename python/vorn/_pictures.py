"""Pictures for notebooks: SVG drawn by Graphviz from the DOT that the
library writes."""

import shutil
import subprocess


def svg_of_dot(dot_text):
    """The SVG picture of a DOT text, or None when Graphviz's dot program is
    not installed (a notebook then shows the object's text)."""
    dot = shutil.which("dot")
    if dot is None:
        return None
    drawn = subprocess.run(
        [dot, "-Tsvg"], input=dot_text.encode("utf-8"), capture_output=True, check=True
    )
    return drawn.stdout.decode("utf-8")
