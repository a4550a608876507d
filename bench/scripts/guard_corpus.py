#!/usr/bin/env python3
"""Print the exactness corpus: one "NAME<TAB>FORMULA" line per formula.

Small sizes of every scaling family, plus random formulas of growing size
over up to three agents and three propositions, and conjunctions of small
random formulas. The "-v" listings of these
formulas are recorded once (record_guard.sh) and every later build must
reproduce them byte for byte, times aside.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import gen_family as g  # noqa: E402


def corpus():
    for k in range(1, 5):
        for m in range(0, k + 1):
            yield f"next_fan_{k}_{m}", g.next_fan(k, m) if m else g.AND.join(
                f"<<{i}>>X p{i}" for i in range(1, k + 1))
    for n in range(1, 13):
        yield f"until_chain_{n}", g.until_chain(n)
    for n in range(1, 13):
        yield f"g_nest_{n}", g.g_nest(n)
    for n in range(1, 8):
        yield f"disj_width_{n}", g.disj_width(n)
    for n in range(1, 7):
        yield f"eventualities_{n}", g.eventualities(n)
    for seed in range(1, 301):
        size = 1 + seed % 12
        yield f"random_{seed}_{size}", g.random_formula(seed, size)
    # Conjunctions of small random parts: far more of them are
    # unsatisfiable, which exercises the elimination rules.
    for seed in range(1, 151):
        parts = [g.random_formula(seed * 100 + j, 1 + (seed * 7 + j) % 4)
                 for j in range(2 + seed % 4)]
        yield f"random_conj_{seed}", g.AND.join(
            p if p in ("p", "q", "r") else f"({p})" for p in parts)


if __name__ == "__main__":
    for name, text in corpus():
        print(f"{name}\t{text}")
