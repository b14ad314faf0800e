#!/usr/bin/env python3
"""How the cost of a run grows with the project: the analysis and each output at 1x, 5x, 10x.

Corpora (each step of 1x is --files-1x files, 200 unless told):
  cpp          documented classes and functions in headers (the whole-run benchmark's corpus)
  pas          the same in Pascal units
  defs         classes in seven namespaces whose methods a .cpp defines outside the class
  defs-ns      the same with a namespace per file
  defs-headers the headers of defs alone
Stages: the analysis is a run of `qlrun p.qlp`; an output's cost is that of `qlrun p.qlp OUT`
less the analysis's. Each cost is taken less that of a project of one small file (the start,
the settings, the script), so that a fixed part hides no growth.

--count cpu takes user + system seconds (the median of --repeat runs, the sizes taking turns,
so that a change of load meets every size alike); --count instructions counts the instructions
that valgrind sees, which no load changes: that is what CI holds.

--max-growth F fails the run when a stage at scale S costs more than F * S times its cost at
the first scale (1.1: 5x the input at most 5.5x the cost).

usage: growth.py [--bin build/release/bin] [--scales 1,5,10] [--files-1x 200]
                 [--corpora cpp,defs] [--stages analysis,htm,rtf,hlp]
                 [--count cpu|instructions] [--repeat N] [--jobs N] [--max-growth F] [--keep DIR]
"""
import argparse
import concurrent.futures
import importlib.util
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def whole_run_corpus():
    path = os.path.join(ROOT, "tests/wholerun/bench/wholerun_bench.py")
    spec = importlib.util.spec_from_file_location("wholerun_bench", path)
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module


WR = whole_run_corpus()

DEF_CLASSES = 10   # per file
DEF_METHODS = 6    # per class, every third one overloaded on a double


def defs_files(n, per_file_namespace, headers_only):
    """The header (and source) of file n of the definitions corpus, as (name, text) pairs."""
    ns = n if per_file_namespace else n % 7
    h = [f"#ifndef C{n}_HPP\n#define C{n}_HPP\nnamespace ns{ns} {{\n"]
    c = [f'#include "c{n}.hpp"\nnamespace ns{ns} {{\n']
    for k in range(DEF_CLASSES):
        cls = f"K{n}_{k}"
        h.append(f"/* @class\n   Class {cls} keeps the records of table {k}. */\nclass {cls} {{\npublic:\n")
        for m in range(DEF_METHODS):
            h.append(f"    /* @method\n       Looks up entry {m} of the table.\n       @parameter\n"
                     f"       - @tt{{a}}: the index.\n       @return the value. */\n"
                     f"    int m{m}(int a) const;\n")
            c.append(f"int {cls}::m{m}(int a) const {{ return a + {m}; }}\n")
            if m % 3 == 0:
                h.append(f"    /* @method\n       Looks up entry {m} by a weight. */\n    int m{m}(double w);\n")
                c.append(f"int {cls}::m{m}(double w) {{ return (int)w; }}\n")
        h.append("};\n")
    h.append("}\n#endif\n")
    c.append("}\n")
    out = [(f"c{n}.hpp", "".join(h))]
    if not headers_only:
        out.append((f"c{n}.cpp", "".join(c)))
    return out


def corpus_files(corpus, n):
    if corpus == "cpp":
        return [(f"gen{n}.h", WR.cpp_file(n))]
    if corpus == "pas":
        return [(f"gen{n}.pas", WR.pas_file(n))]
    return defs_files(n, corpus == "defs-ns", corpus == "defs-headers")


def make_project(folder, corpus, files):
    """The project of corpus with files files in folder; its source's size in bytes."""
    pattern = "*.pas" if corpus == "pas" else "*.h;*.hpp;*.cpp"
    return WR.write_project(folder, lambda n: corpus_files(corpus, n), files, pattern)


def run_cost(qlrun, folder, targets, count):
    """One run on a fresh output folder: its cost (CPU seconds or instructions)."""
    shutil.rmtree(os.path.join(folder, "out"), ignore_errors=True)
    command = [qlrun, os.path.join(folder, "bench.qlp"), *targets]
    log_name = os.path.join(folder, f"qlrun-{'-'.join(targets) or 'analysis'}.txt")
    with open(log_name, "w") as log:
        if count == "instructions":
            tool = os.path.join(folder, f"cachegrind-{'-'.join(targets) or 'analysis'}.txt")
            proc = subprocess.run(["valgrind", "--tool=cachegrind", "--cache-sim=no", "--trace-children=yes",
                                   "--cachegrind-out-file=/dev/null", f"--log-file={tool}", *command],
                                  stdout=log, stderr=log)
            with open(tool) as f:
                found = re.findall(r"I\s+refs:\s+([\d,]+)", f.read())
            if not WR.whole(proc.returncode, log_name) or not found:
                raise RuntimeError(f"{' '.join(command)} failed (exit {proc.returncode}): see {log_name}")
            return sum(int(n.replace(",", "")) for n in found)
        proc = subprocess.Popen(command, stdout=log, stderr=log)
        _, status, usage = os.wait4(proc.pid, 0)
    if not WR.whole(os.waitstatus_to_exitcode(status), log_name):
        raise RuntimeError(f"{' '.join(command)} failed: see {log_name}")
    return usage.ru_utime + usage.ru_stime


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--bin", default=os.path.join(ROOT, "build/release/bin"))
    ap.add_argument("--scales", default="1,5,10")
    ap.add_argument("--files-1x", type=int, default=200)
    ap.add_argument("--corpora", default="cpp,defs")
    ap.add_argument("--stages", default="analysis,htm,rtf,hlp")
    ap.add_argument("--count", choices=("cpu", "instructions"), default="cpu")
    ap.add_argument("--repeat", type=int, default=1)
    ap.add_argument("--jobs", type=int, default=0,
                    help="runs at once, all cores unless told (instructions only: CPU runs take turns)")
    ap.add_argument("--max-growth", type=float)
    ap.add_argument("--keep", help="folder that keeps the projects and their logs")
    args = ap.parse_args()
    qlrun = os.path.join(args.bin, "qlrun")
    if not os.access(qlrun, os.X_OK):
        sys.exit(f"{qlrun} is missing: build the release preset first")
    if args.count == "instructions" and not shutil.which("valgrind"):
        sys.exit("valgrind is missing (Debian package valgrind, which scripts/deps installs)")
    scales = [int(s) for s in args.scales.split(",")]
    stages = args.stages.split(",")
    # An output's cost is told from the analysis's: that always runs.
    runs = ["analysis"] + [s for s in stages if s != "analysis"]
    base = args.keep or tempfile.mkdtemp(prefix="qlgrowth-")
    os.makedirs(base, exist_ok=True)
    jobs = (args.jobs or os.cpu_count() or 1) if args.count == "instructions" else 1
    failed = False
    try:
        for corpus in args.corpora.split(","):
            # A project of one small file first: what every run costs whatever its size.
            sizes = [("start", 1)] + [(f"{s}x", s * args.files_1x) for s in scales]
            folders, source = {}, {}
            for label, files in sizes:
                folders[label] = os.path.join(base, f"{corpus}-{label}")
                shutil.rmtree(folders[label], ignore_errors=True)
                os.makedirs(folders[label])
                source[label] = make_project(folders[label], corpus, files)
            # Each stage of a size in a project of its own (the sources linked, not copied), so
            # that the runs of a size go at once; in each round the sizes take turns.
            def folder_of(label, stage):
                folder = os.path.join(base, f"{corpus}-{label}-{stage}")
                if not os.path.isdir(folder):
                    shutil.copytree(folders[label], folder, copy_function=os.link)
                return folder
            work = [(label, stage) for _ in range(args.repeat) for stage in runs for label, _ in sizes]
            targets_of = lambda stage: [] if stage == "analysis" else [stage]
            costs = {}
            if jobs == 1:
                results = [(label, stage, run_cost(qlrun, folder_of(label, stage), targets_of(stage), args.count))
                           for label, stage in work]
            else:
                with concurrent.futures.ThreadPoolExecutor(max_workers=jobs) as pool:
                    # The largest first, so that none is left alone at the end.
                    order = sorted(set(work), key=lambda w: -[l for l, _ in sizes].index(w[0]))
                    futures = [(label, stage, pool.submit(run_cost, qlrun, folder_of(label, stage),
                                                          targets_of(stage), args.count))
                               for label, stage in order]
                    results = [(label, stage, f.result()) for label, stage, f in futures]
            for label, stage, cost in results:
                costs.setdefault((label, stage), []).append(cost)
            median = {k: statistics.median(v) for k, v in costs.items()}

            def stage_cost(label, stage):
                whole = median[(label, stage)]
                return whole - median[(label, "analysis")] if stage != "analysis" else whole

            unit = "Ginstr" if args.count == "instructions" else "CPU s"
            scale_of = lambda v: v / 1e9 if args.count == "instructions" else v
            print(f"{corpus}: {args.files_1x} files at 1x, {source[f'{scales[0]}x'] / 1e6:.2f} MB "
                  f"({unit}, less the start's; growth against {scales[0]}x)")
            print(f"  {'stage':9}" + "".join(f" {label:>16}" for label, _ in sizes[1:]))
            for stage in stages:
                start = stage_cost("start", stage)
                first = stage_cost(f"{scales[0]}x", stage) - start
                row = f"  {stage:9}"
                for s in scales:
                    cost = stage_cost(f"{s}x", stage) - start
                    growth = cost / first if first > 0 else float("inf")
                    allowed = args.max_growth * s / scales[0] if args.max_growth else None
                    over = allowed is not None and growth > allowed
                    failed |= over
                    row += f" {scale_of(cost):8.2f} {growth:5.2f}x" + ("!" if over else " ")
                print(row + ("  (grows faster than the input)" if "!" in row else ""), flush=True)
    finally:
        if not args.keep:
            shutil.rmtree(base, ignore_errors=True)
    if failed:
        print(f"a stage grew more than {args.max_growth:g} times as fast as its input", file=sys.stderr)
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
