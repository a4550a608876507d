"""The tutorial notebook runs from its first cell to its last, and shows
decisions as tables and models and graphs as pictures."""

import nbclient
import nbformat

from conftest import repository


def test_tutorial_runs_and_draws(tmp_path):
    notebook = nbformat.read(repository / "docs" / "tutorial.ipynb", as_version=4)
    # Raises CellExecutionError, naming the cell, when a cell fails.
    nbclient.NotebookClient(
        notebook, timeout=300, kernel_name="python3",
        resources={"metadata": {"path": str(tmp_path)}},
    ).execute()
    shown = [
        kind
        for cell in notebook.cells if cell.cell_type == "code"
        for output in cell.get("outputs", [])
        for kind in output.get("data", {})
    ]
    assert "text/html" in shown  # a decision
    assert shown.count("image/svg+xml") >= 3  # the tableau and two models
