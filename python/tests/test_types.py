"""The type stubs cover the whole API: every public name of the package and
every public attribute of its classes has a type, and nothing is typed that
does not exist."""

import ast
import inspect
import pathlib

import vorn

stub_file = pathlib.Path(vorn.__file__).with_name("__init__.pyi")


def stubbed():
    """{name: set of member names (empty for functions)} of the stubs."""
    tree = ast.parse(stub_file.read_text())
    out = {}
    for node in tree.body:
        if isinstance(node, ast.ClassDef):
            members = set()
            for item in node.body:
                if isinstance(item, (ast.FunctionDef, ast.AsyncFunctionDef)):
                    members.add(item.name)
                elif isinstance(item, ast.AnnAssign):
                    members.add(item.target.id)
            for base in node.bases:  # a base typed in the stubs too
                if isinstance(base, ast.Name) and base.id in out:
                    members |= out[base.id]
            out[node.name] = members
        elif isinstance(node, ast.FunctionDef):
            out[node.name] = set()
    return out


def public_members(cls):
    own = set()
    for klass in cls.__mro__:
        if klass.__module__ in ("builtins", "pybind11_builtins") or klass is tuple:
            continue
        own |= {name for name in vars(klass) if not name.startswith("_")}
    return own


# Instances of the classes whose attributes are set by __init__ alone.
examples = {
    "ParseError": vorn.ParseError("m", 0, "t"),
    "ClfError": vorn.ClfError("m", 0, "t", 1, 1),
}


def test_every_public_name_and_member_has_a_type():
    stubs = stubbed()
    assert set(vorn.__all__) <= set(stubs), set(vorn.__all__) - set(stubs)
    for name in vorn.__all__:
        thing = getattr(vorn, name)
        if inspect.isclass(thing):
            missing = public_members(thing) - stubs[name]
            assert not missing, (name, missing)
            # Methods typed that the class lacks (typed attributes may be
            # set on instances only).
            extra = {m for m in stubs[name] if not hasattr(thing, m)}
            extra -= set(getattr(thing, "__annotations__", {}))
            if name in examples:
                extra = {m for m in extra if not hasattr(examples[name], m)}
            assert not extra, (name, extra)


def test_the_stubs_are_installed_beside_the_package():
    assert stub_file.is_file()
    assert stub_file.with_name("py.typed").is_file()
