#!/usr/bin/env python3
"""Times whole runs (to HTML, or the --targets given) with qlrun over generated C++ and Pascal corpora.

Each corpus has 200 files per scale step of 30 documented items (15 classes with methods and
fields, 15 functions with parameters), written in the comment syntax of a new project; the 1x
C++ corpus is about 7 MB. The corpus defs (--langs) is 200 headers per step of ten classes of
short documented methods, and as many sources that define the methods outside the classes. Every run is one qlrun process (analysis and HTML output on one
thread); its wall time, CPU (user + system) and peak resident memory are reported, the peak
also in KiB per KiB of source. Given several --bin folders, their runs alternate on the same
corpus and each later build's CPU and peak are given as a ratio to the first's.

--max-peak N fails the run when a peak exceeds N KiB per KiB of source: the release build's
peak does not vary from run to run, so CI holds it with this.

usage: wholerun_bench.py [--bin build/release/bin ...] [--scales 1,5] [--langs cpp,pas,defs] [--targets htm,rtf,hlp]
                         [--repeat N] [--max-peak KIB] [--keep DIR]
"""
import argparse
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))))
FILES_1X = 200

WORDS = ("the value is kept until the next call and read by every caller that holds a "
         "reference; a change is reported to the owner before it takes effect, so that "
         "views of the same data stay in step with it").split()


def prose(seed, words):
    return " ".join(WORDS[(seed + i * 7) % len(WORDS)] for i in range(words))


CLASSES = 15    # per file
FUNCTIONS = 15  # per file


def cpp_file(n):
    out = [f"// Generated header {n} of the benchmark corpus.\n#pragma once\n\n#include <string>\n\n"]
    for c in range(CLASSES):
        cls = f"Widget{n}_{c}"
        out.append(f"/*\n * @class\n * {cls} {prose(n + c, 30)}.\n * {prose(c, 6)}.\n */\n")
        out.append(f"class {cls} : public Base{c} {{\npublic:\n")
        for m in range(4):
            out.append(f"    /*\n     * @method\n     * Method {m}: {prose(m + c, 18)}.\n"
                       f"     * @parameter\n     * - @tt{{count}} {prose(m, 5)}\n"
                       f"     * - @tt{{name}} {prose(m + 1, 5)}\n"
                       f"     * @return {prose(m + 2, 6)}\n     */\n"
                       f"    virtual int method{m}(int count, const std::string& name);\n")
        for f in range(2):
            out.append(f"    /* @member\n       Field {f}: {prose(f + c, 10)}. */\n    int field{f}_;\n")
        out.append("};\n\n")
    for f in range(FUNCTIONS):
        out.append(f"/*\n * @function\n * Function {f}: {prose(n + f, 30)}.\n"
                   f" * @parameter\n * - @tt{{left}} {prose(f, 10)}\n * - @tt{{right}} {prose(f + 3, 10)}\n"
                   f" * @return {prose(f + 5, 8)}\n */\n"
                   f"double compute{n}_{f}(double left, double right);\n\n")
    return "".join(out)


def pas_file(n):
    out = [f"{{ Generated unit {n} of the benchmark corpus. }}\nunit Gen{n};\n\ninterface\n\ntype\n"]
    for c in range(CLASSES):
        cls = f"TWidget{n}_{c}"
        out.append(f"  {{*\n   @class\n   {cls} {prose(n + c, 30)}.\n   {prose(c, 6)}.\n  }}\n")
        out.append(f"  {cls} = class(TBase{c})\n  public\n")
        for f in range(2):
            out.append(f"    {{* @member\n       Field {f}: {prose(f + c, 10)}. }}\n    Field{f}: Integer;\n")
        for m in range(4):
            out.append(f"    {{*\n     @method\n     Method {m}: {prose(m + c, 18)}.\n"
                       f"     @parameter\n     - @tt{{Count}} {prose(m, 5)}\n"
                       f"     - @tt{{Name}} {prose(m + 1, 5)}\n"
                       f"     @return {prose(m + 2, 6)}\n    }}\n"
                       f"    function Method{m}(Count: Integer; const Name: string): Integer; virtual;\n")
        out.append("  end;\n\n")
    for f in range(FUNCTIONS):
        out.append(f"{{*\n @function\n Function {f}: {prose(n + f, 30)}.\n"
                   f" @parameter\n - @tt{{Left}} {prose(f, 10)}\n - @tt{{Right}} {prose(f + 3, 10)}\n"
                   f" @return {prose(f + 5, 8)}\n}}\n"
                   f"function Compute{n}_{f}(Left, Right: Double): Double;\n\n")
    out.append("implementation\n\n")
    for f in range(FUNCTIONS):
        out.append(f"function Compute{n}_{f}(Left, Right: Double): Double;\nbegin\n"
                   f"  Result := Left + Right;\nend;\n\n")
    out.append("end.\n")
    return "".join(out)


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


SCRIPT = """@document <output=manual>
@hdline{Classes}
@hdlevel<2>
@filtersort<ci_name>
@b_outclassfilter
    @filtersort<unit_loc>
    @outfilter
    @filtersort<ci_name>
@e_outclassfilter
@hdlevel<1>
@hdline{Functions}
@hdlevel<2>
@filter<UNITTYPE == function>
@outfilter
"""


def write_project(folder, sources_of, files, pattern):
    """A project in folder of the sources that sources_of(n) gives as (name, text) pairs for n
    up to files, its input group taking pattern; the sources' size in bytes."""
    src = os.path.join(folder, "src")
    os.makedirs(src)
    size = 0
    for n in range(files):
        for name, text in sources_of(n):
            with open(os.path.join(src, name), "w") as f:
                f.write(text)
            size += len(text.encode())
    with open(os.path.join(ROOT, "examples/shapes/shapes.qlp")) as f:
        qlp = f.read()
    qlp = re.sub(r'files= "[^"]*";', f'files= "{pattern}";', qlp)
    qlp = qlp.replace('atc_title= Shapes;', 'atc_title= Benchmark;')
    with open(os.path.join(folder, "bench.qlp"), "w") as f:
        f.write(qlp)
    with open(os.path.join(folder, "manual.qlk"), "w") as f:
        f.write(SCRIPT)
    return size


def make_project(folder, lang, files):
    if lang == "cpp":
        return write_project(folder, lambda n: [(f"gen{n}.h", cpp_file(n))], files, "*.h")
    if lang == "defs":
        return write_project(folder, lambda n: defs_files(n, False, False), files, "*.hpp;*.cpp")
    return write_project(folder, lambda n: [(f"gen{n}.pas", pas_file(n))], files, "*.pas")


def whole(status, log_name):
    """Whether a run made all it was asked: the help compiler, which no Linux machine has, is
    the one error allowed (the help project is written all the same)."""
    if status == 0:
        return True
    with open(log_name, errors="replace") as f:
        errors = re.findall(r"\bERROR \d+", f.read())
    return status == 1 and bool(errors) and all(e == "ERROR 2513" for e in errors)


def timed_run(qlrun, folder, targets):
    """One run to the targets on a fresh output folder: wall and CPU seconds, peak KiB, status."""
    shutil.rmtree(os.path.join(folder, "out"), ignore_errors=True)  # the project's out_dir
    log = open(os.path.join(folder, "qlrun.txt"), "w")
    start = time.monotonic()
    proc = subprocess.Popen([qlrun, os.path.join(folder, "bench.qlp"), *targets], stderr=log,
                            stdout=log)
    _, status, usage = os.wait4(proc.pid, 0)
    elapsed = time.monotonic() - start
    log.close()
    code = os.waitstatus_to_exitcode(status)
    return (elapsed, usage.ru_utime + usage.ru_stime, usage.ru_maxrss,
            0 if whole(code, log.name) else code or 1)


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--bin", action="append",
                    help="folder of a qlrun build; given again, the builds alternate")
    ap.add_argument("--scales", default="1,5")
    ap.add_argument("--langs", default="cpp,pas")
    ap.add_argument("--targets", default="htm", help="the outputs of each run, as qlrun takes them")
    ap.add_argument("--repeat", type=int, default=1, help="runs of each build; the median is shown")
    ap.add_argument("--max-peak", type=float,
                    help="fail when a peak exceeds this many KiB per KiB of source")
    ap.add_argument("--keep", help="folder that keeps the corpora and their output")
    args = ap.parse_args()
    bins = args.bin or [os.path.join(ROOT, "build/release/bin")]
    qlruns = [os.path.join(b, "qlrun") for b in bins]
    for qlrun in qlruns:
        if not os.access(qlrun, os.X_OK):
            sys.exit(f"{qlrun} is missing: build the release preset first")
    base = args.keep or tempfile.mkdtemp(prefix="qlbench-")
    os.makedirs(base, exist_ok=True)
    print(f"{'corpus':6} {'scale':>5} {'files':>5} {'MB':>6} {'build':>5} {'wall s':>7} "
          f"{'CPU s':>7} {'peak MiB':>8} {'KiB/KiB':>7} {'CPU x':>6} {'peak x':>6}")
    failed = False
    try:
        for lang in args.langs.split(","):
            for scale in (int(s) for s in args.scales.split(",")):
                folder = os.path.join(base, f"{lang}{scale}x")
                shutil.rmtree(folder, ignore_errors=True)
                os.makedirs(folder)
                size = make_project(folder, lang, FILES_1X * scale)
                runs = [[] for _ in qlruns]
                for _ in range(args.repeat):
                    for b, qlrun in enumerate(qlruns):
                        runs[b].append(timed_run(qlrun, folder, args.targets.split(",")))
                first = None
                for b, results in enumerate(runs):
                    wall, cpu, peak = (statistics.median(r[i] for r in results) for i in range(3))
                    bad = [r[3] for r in results if r[3] != 0]
                    per_kib = peak / (size / 1024)
                    first = first or (cpu, peak)
                    over = args.max_peak is not None and per_kib > args.max_peak
                    failed |= bool(bad) or over
                    print(f"{lang:6} {scale:>4}x {FILES_1X * scale:>5} {size / 1e6:6.2f} {b:>5} "
                          f"{wall:7.2f} {cpu:7.2f} {peak / 1024:8.1f} {per_kib:7.2f} "
                          f"{cpu / first[0]:6.2f} {peak / first[1]:6.2f}"
                          + (f"  (exit {bad[0]}, see {folder}/qlrun.txt)" if bad else "")
                          + (f"  (over {args.max_peak:g} KiB per KiB)" if over else ""),
                          flush=True)
    finally:
        if not args.keep:
            shutil.rmtree(base, ignore_errors=True)
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
