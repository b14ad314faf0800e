#!/usr/bin/env python3
"""How the cost of a run grows with the project: the analysis and each output at 1x, 5x, 10x.

Corpora (each step of 1x is --files-1x files, 200 unless told):
  cpp          documented classes and functions in headers (the whole-run benchmark's corpus)
  pas          the same in Pascal units
  defs         classes in seven namespaces whose methods a .cpp defines outside the class
  defs-ns      the same with a namespace per file
  defs-headers the headers of defs alone
  many         tiny headers of one documented function each, MANY_PER_FILE a file of a step,
               all in one folder
  big          the cpp corpus in one header
  deepns       the cpp corpus in namespaces eight deep
  xref         the cpp corpus whose functions refer to three others each
  overloads    functions of one name, told apart by their parameter types
  sections     the cpp corpus in groups of ten files, the script a section for each group
Stages: the analysis is a run of `qlrun p.qlp`; an output's cost is that of `qlrun p.qlp OUT`
less the analysis's. Each cost is taken less that of a project of one small file (the start,
the settings, the script), so that a fixed part hides no growth.

--count cpu takes user + system seconds (the median of --repeat runs, the sizes taking turns,
so that a change of load meets every size alike); --count instructions counts the instructions
that valgrind sees, which no load changes: that is what CI holds.

--max-growth F fails the run when a stage at scale S costs more than F * S times its cost at
the first scale (1.1: 5x the input at most 5.5x the cost); --max-miss-growth gives the misses
a bound of their own. --miss-stages counts the misses of those stages alone (the analysis's
always, as an output's are taken less them): the others' runs go without the simulated cache,
which takes longer.

usage: growth.py [--bin build/release/bin] [--scales 1,5,10] [--files-1x 200]
                 [--corpora cpp,defs] [--stages analysis,htm,rtf,hlp]
                 [--count cpu|instructions] [--misses BYTES] [--miss-stages analysis,htm]
                 [--repeat N] [--jobs N] [--max-growth F] [--max-miss-growth F] [--keep DIR]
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

MANY_PER_FILE = 25  # tiny headers for each file of a step
DEEP_NAMESPACES = 8
SECTION_FILES = 10  # files of a group of the sections corpus
OVERLOADS = 30      # per file


def many_files(n):
    return [(f"t{n}_{k}.h", f"/* @function\n   Tiny function {k} of {n}. */\nint tiny{n}_{k}(int a);\n")
            for k in range(MANY_PER_FILE)]


def deep_file(n):
    head = "".join(f"namespace level{d}_{n % (d + 2)} {{\n" for d in range(DEEP_NAMESPACES))
    body = WR.cpp_file(n).replace("#include <string>\n", "")
    return "#include <string>\n" + head + body + "}\n" * DEEP_NAMESPACES


def xref_file(n):
    text = WR.cpp_file(n)
    for f in range(WR.FUNCTIONS):
        targets = [f"compute{m}_{(f + 1) % WR.FUNCTIONS}" for m in (n, max(n - 1, 0), n // 2)]
        refs = ", ".join(f"@cref<{t}>{{{t}}}" for t in targets)
        text = text.replace(f" * Function {f}: ", f" * Function {f} (see {refs}): ", 1)
    return text


def overloads_file(n):
    out = [f"#pragma once\n"]
    for k in range(OVERLOADS):
        out.append(f"struct Arg{n}_{k} {{ int v; }};\n/* @function\n   Computes from argument {k} of "
                   f"{n}.\n   @return the result. */\ndouble compute(const Arg{n}_{k}& a);\n")
    return "".join(out)


def sections_file(n):
    return WR.cpp_file(n).replace(" * @function\n", f" * @function\n * @set<GROUP><g{n // SECTION_FILES}>\n")


def sections_script(files):
    groups = (files + SECTION_FILES - 1) // SECTION_FILES
    return WR.SCRIPT + "".join(f"@hdlevel<1>\n@hdline{{Group {g}}}\n@hdlevel<2>\n"
                               f"@filter<GROUP == g{g}>\n@outfilter\n" for g in range(groups))


def corpus_files(corpus, n):
    if corpus == "cpp":
        return [(f"gen{n}.h", WR.cpp_file(n))]
    if corpus == "pas":
        return [(f"gen{n}.pas", WR.pas_file(n))]
    if corpus == "many":
        return many_files(n)
    if corpus == "deepns":
        return [(f"gen{n}.h", deep_file(n))]
    if corpus == "xref":
        return [(f"gen{n}.h", xref_file(n))]
    if corpus == "overloads":
        return [(f"gen{n}.h", overloads_file(n))]
    if corpus == "sections":
        return [(f"gen{n}.h", sections_file(n))]
    return WR.defs_files(n, corpus == "defs-ns", corpus == "defs-headers")


CORPORA = ("cpp", "pas", "defs", "defs-ns", "defs-headers", "many", "big", "deepns", "xref",
           "overloads", "sections")


def make_project(folder, corpus, files):
    """The project of corpus with files files in folder; its source's size in bytes."""
    pattern = "*.pas" if corpus == "pas" else "*.h;*.hpp;*.cpp"
    if corpus == "big":
        whole = "".join(WR.cpp_file(n) for n in range(files))
        size = WR.write_project(folder, lambda n: [("big.h", whole)] if n == 0 else [], files, pattern)
        return size
    size = WR.write_project(folder, lambda n: corpus_files(corpus, n), files, pattern)
    if corpus == "sections":
        with open(os.path.join(folder, "manual.qlk"), "w") as f:
            f.write(sections_script(files))
        # The filters' attribute, with its values, among the project's attributes.
        groups = (files + SECTION_FILES - 1) // SECTION_FILES
        values = " ".join(f'g{g}= gstrlist( "g{g}" );' for g in range(groups))
        qlp_name = os.path.join(folder, "bench.qlp")
        with open(qlp_name) as f:
            qlp = f.read()
        qlp = qlp.replace("\n  attr= {\n", '\n  attr= { GROUP= { com= "Group"; valpre= { ' + values +
                          ' undefined= gstrlist( "" ); }; valusr= { }; };\n', 1)
        with open(qlp_name, "w") as f:
            f.write(qlp)
    return size


def run_cost(qlrun, folder, targets, count, ll):
    """One run on a fresh output folder: its costs by what is counted (CPU seconds, or the
    instructions and, given the size ll of a last-level cache, the misses of that cache)."""
    shutil.rmtree(os.path.join(folder, "out"), ignore_errors=True)
    command = [qlrun, os.path.join(folder, "bench.qlp"), *targets]
    log_name = os.path.join(folder, f"qlrun-{'-'.join(targets) or 'analysis'}.txt")
    with open(log_name, "w") as log:
        if count == "instructions":
            tool = os.path.join(folder, f"cachegrind-{'-'.join(targets) or 'analysis'}.txt")
            cache = ["--cache-sim=yes", f"--LL={ll},16,64"] if ll else ["--cache-sim=no"]
            proc = subprocess.run(["valgrind", "--tool=cachegrind", *cache, "--trace-children=yes",
                                   "--cachegrind-out-file=/dev/null", f"--log-file={tool}", *command],
                                  stdout=log, stderr=log)
            with open(tool) as f:
                summary = f.read()
            found = re.findall(r"I\s+refs:\s+([\d,]+)", summary)
            # Each process's "LL misses" line (instructions and data); the launcher's too.
            misses = re.findall(r"LL misses:\s+([\d,]+)", summary)
            if not WR.whole(proc.returncode, log_name) or not found or (ll and not misses):
                raise RuntimeError(f"{' '.join(command)} failed (exit {proc.returncode}): see {log_name}")
            costs = {"instructions": sum(int(n.replace(",", "")) for n in found)}
            if ll:
                costs["LL misses"] = sum(int(n.replace(",", "")) for n in misses)
            return costs
        proc = subprocess.Popen(command, stdout=log, stderr=log)
        _, status, usage = os.wait4(proc.pid, 0)
    if not WR.whole(os.waitstatus_to_exitcode(status), log_name):
        raise RuntimeError(f"{' '.join(command)} failed: see {log_name}")
    return {"cpu": usage.ru_utime + usage.ru_stime}


UNITS = {"cpu": ("CPU s", 1), "instructions": ("Ginstr", 1e9), "LL misses": ("M misses", 1e6)}


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--bin", default=os.path.join(ROOT, "build/release/bin"))
    ap.add_argument("--scales", default="1,5,10")
    ap.add_argument("--files-1x", type=int, default=200)
    ap.add_argument("--corpora", default="cpp,defs",
                    help="corpora, each with its own stages after a colon if told (many:analysis+htm)")
    ap.add_argument("--stages", default="analysis,htm,rtf,hlp")
    ap.add_argument("--count", choices=("cpu", "instructions"), default="cpu")
    ap.add_argument("--misses", type=int, metavar="BYTES",
                    help="with --count instructions, also the misses of a last-level cache of BYTES "
                         "(16-way, lines of 64 bytes)")
    ap.add_argument("--miss-stages",
                    help="with --misses, the stages whose misses are counted (the analysis's always); "
                         "every stage unless told")
    ap.add_argument("--repeat", type=int, default=1)
    ap.add_argument("--jobs", type=int, default=0,
                    help="runs at once, all cores unless told (instructions only: CPU runs take turns)")
    ap.add_argument("--max-growth", type=float)
    ap.add_argument("--max-miss-growth", type=float,
                    help="the bound of --max-growth for the misses of --misses, when it is another")
    ap.add_argument("--keep", help="folder that keeps the projects and their logs")
    args = ap.parse_args()
    qlrun = os.path.join(args.bin, "qlrun")
    if not os.access(qlrun, os.X_OK):
        sys.exit(f"{qlrun} is missing: build the release preset first")
    if args.count == "instructions" and not shutil.which("valgrind"):
        sys.exit("valgrind is missing (Debian package valgrind, which scripts/deps installs)")
    if args.misses and args.count != "instructions":
        sys.exit("--misses counts with valgrind: it needs --count instructions")
    if args.miss_stages and not args.misses:
        sys.exit("--miss-stages names the stages of --misses: it needs --misses")
    miss_stages = set(args.miss_stages.split(",")) | {"analysis"} if args.miss_stages else None
    scales = [int(s) for s in args.scales.split(",")]
    corpora = []
    for item in args.corpora.split(","):
        corpus, _, own = item.partition(":")
        corpora.append((corpus, own.split("+") if own else args.stages.split(",")))
    unknown = [c for c, _ in corpora if c not in CORPORA]
    if unknown:
        sys.exit(f"no corpus {', '.join(unknown)}: the corpora are {', '.join(CORPORA)}")
    base = args.keep or tempfile.mkdtemp(prefix="qlgrowth-")
    os.makedirs(base, exist_ok=True)
    jobs = (args.jobs or os.cpu_count() or 1) if args.count == "instructions" else 1
    failed = False
    try:
        for corpus, stages in corpora:
            # An output's cost is told from the analysis's: that always runs.
            runs = ["analysis"] + [s for s in stages if s != "analysis"]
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
            misses_of = lambda stage: args.misses if miss_stages is None or stage in miss_stages else None
            cost_of = lambda label, stage: run_cost(qlrun, folder_of(label, stage), targets_of(stage),
                                                    args.count, misses_of(stage))
            if jobs == 1:
                results = [(label, stage, cost_of(label, stage)) for label, stage in work]
            else:
                with concurrent.futures.ThreadPoolExecutor(max_workers=jobs) as pool:
                    # The largest first, so that none is left alone at the end.
                    order = sorted(set(work), key=lambda w: -[l for l, _ in sizes].index(w[0]))
                    futures = [(label, stage, pool.submit(cost_of, label, stage)) for label, stage in order]
                    results = [(label, stage, f.result()) for label, stage, f in futures]
            costs = {}
            for label, stage, counted in results:
                for what, cost in counted.items():
                    costs.setdefault((label, stage, what), []).append(cost)
            median = {k: statistics.median(v) for k, v in costs.items()}
            # The instructions first; the misses where they were counted.
            quantities = list(dict.fromkeys(what for _, _, counted in results for what in counted))

            def stage_cost(label, stage, what):
                whole = median[(label, stage, what)]
                return whole - median[(label, "analysis", what)] if stage != "analysis" else whole

            print(f"{corpus}: {sizes[1][1]} files at {scales[0]}x, {source[f'{scales[0]}x'] / 1e6:.2f} MB "
                  f"(less the start's; growth against {scales[0]}x)")
            print(f"  {'stage':20}" + "".join(f" {label:>16}" for label, _ in sizes[1:]))
            for what in quantities:
                unit, divisor = UNITS[what]
                for stage in stages:
                    if (f"{scales[0]}x", stage, what) not in median:
                        continue
                    start = stage_cost("start", stage, what)
                    first = stage_cost(f"{scales[0]}x", stage, what) - start
                    row = f"  {stage + ' ' + unit:20}"
                    for s in scales:
                        cost = stage_cost(f"{s}x", stage, what) - start
                        growth = cost / first if first > 0 else float("inf")
                        bound = args.max_growth
                        if what == "LL misses" and args.max_miss_growth:
                            bound = args.max_miss_growth
                        allowed = bound * s / scales[0] if bound else None
                        over = allowed is not None and growth > allowed
                        failed |= over
                        row += f" {cost / divisor:8.2f} {growth:5.2f}x" + ("!" if over else " ")
                    print(row + ("  (grows faster than the input)" if "!" in row else ""), flush=True)
    finally:
        if not args.keep:
            shutil.rmtree(base, ignore_errors=True)
    if failed:
        print("a stage grew faster than its input allows", file=sys.stderr)
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
