"""Running independent pieces of a group's work on both cores.

A group's generate() runs alone when the build runs its steps one at a time; the heavy groups
(music tracks, songs, voices) hand their pieces to `each`, which runs them in worker processes.
Every piece is made from its own inputs and seed, so the result does not depend on the order in
which the workers finish.
"""
import os
from concurrent.futures import ProcessPoolExecutor

WORKERS = max(1, min(2, os.cpu_count() or 1))


def each(function, items):
    """function(item) for every item, in worker processes; answers the results in item order."""
    items = list(items)
    if WORKERS == 1 or len(items) < 2:
        return [function(item) for item in items]
    with ProcessPoolExecutor(max_workers=WORKERS) as pool:
        return list(pool.map(function, items))
