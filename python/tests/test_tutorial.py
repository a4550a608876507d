"""The tutorial notebook runs from its first cell to its last, and shows
decisions as tables and models and graphs as pictures."""

import sys

import nbformat

import vorn

from conftest import repository

sys.path.insert(0, str(repository / "scripts"))
import shown_outputs  # noqa: E402


def test_tutorial_runs_draws_and_shows_what_it_stores(tmp_path, build_dir):
    path = repository / "docs" / "tutorial.ipynb"
    stored = nbformat.read(path, as_version=4)
    # Raises CellExecutionError, naming the cell, when a cell fails.
    notebook = shown_outputs.execute_notebook(path, build_dir.resolve(), tmp_path)
    # Stored with its outputs, those of a run (scripts/shown_outputs.py
    # update stores them again), times masked.
    assert shown_outputs.notebook_outputs(notebook) == shown_outputs.notebook_outputs(stored)
    shown = [
        kind
        for cell in notebook.cells if cell.cell_type == "code"
        for output in cell.get("outputs", [])
        for kind in output.get("data", {})
    ]
    assert "text/html" in shown  # a decision
    assert shown.count("image/svg+xml") >= 3  # the tableau and two models


def test_pictures_show_graphs_and_models_but_not_huge_ones():
    d = vorn.decide("<<1>>F p /\\ <<2>>G q", model=True, graphs=True)
    svg = d.model._repr_svg_()
    assert svg.lstrip().startswith("<?xml") and "S1.0" in svg
    svg = d.tableau._repr_svg_()
    assert all(v.name in svg for v in d.tableau.vertices)
    table = d._repr_html_()
    assert "<table" in table and "satisfiable" in table and "tableau states" in table
    huge = vorn.decide(vorn.generate("disj_width", 11), graphs=True)
    assert len(huge.pretableau) > 2000 and huge.pretableau._repr_svg_() is None
