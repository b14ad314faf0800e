#!/usr/bin/env python3
"""Times whole runs to HTML with qlrun over generated C++ and Pascal corpora.

Each corpus has N files of 20 documented items (ten classes with methods and fields, ten
functions with parameters), written in the comment syntax of a new project; the 1x C++
corpus is about 4.4 MB. Every run is one qlrun process (analysis and HTML output on one
thread); its wall time and peak resident memory are reported per MB of source.

usage: wholerun_bench.py [--bin build/release/bin] [--scales 1,5] [--keep DIR]
"""
import argparse
import os
import re
import shutil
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


def cpp_file(n):
    out = [f"// Generated header {n} of the benchmark corpus.\n#pragma once\n\n#include <string>\n\n"]
    for c in range(10):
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
    for f in range(10):
        out.append(f"/*\n * @function\n * Function {f}: {prose(n + f, 30)}.\n"
                   f" * @parameter\n * - @tt{{left}} {prose(f, 10)}\n * - @tt{{right}} {prose(f + 3, 10)}\n"
                   f" * @return {prose(f + 5, 8)}\n */\n"
                   f"double compute{n}_{f}(double left, double right);\n\n")
    return "".join(out)


def pas_file(n):
    out = [f"{{ Generated unit {n} of the benchmark corpus. }}\nunit Gen{n};\n\ninterface\n\ntype\n"]
    for c in range(10):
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
    for f in range(10):
        out.append(f"{{*\n @function\n Function {f}: {prose(n + f, 30)}.\n"
                   f" @parameter\n - @tt{{Left}} {prose(f, 10)}\n - @tt{{Right}} {prose(f + 3, 10)}\n"
                   f" @return {prose(f + 5, 8)}\n}}\n"
                   f"function Compute{n}_{f}(Left, Right: Double): Double;\n\n")
    out.append("implementation\n\n")
    for f in range(10):
        out.append(f"function Compute{n}_{f}(Left, Right: Double): Double;\nbegin\n"
                   f"  Result := Left + Right;\nend;\n\n")
    out.append("end.\n")
    return "".join(out)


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


def make_project(folder, lang, files):
    src = os.path.join(folder, "src")
    os.makedirs(src)
    size = 0
    for n in range(files):
        text = cpp_file(n) if lang == "cpp" else pas_file(n)
        name = f"gen{n}.h" if lang == "cpp" else f"gen{n}.pas"
        with open(os.path.join(src, name), "w") as f:
            f.write(text)
        size += len(text.encode())
    with open(os.path.join(ROOT, "examples/shapes/shapes.qlp")) as f:
        qlp = f.read()
    pattern = "*.h" if lang == "cpp" else "*.pas"
    qlp = re.sub(r'files= "[^"]*";', f'files= "{pattern}";', qlp)
    qlp = qlp.replace('atc_title= Shapes;', 'atc_title= Benchmark;')
    with open(os.path.join(folder, "bench.qlp"), "w") as f:
        f.write(qlp)
    with open(os.path.join(folder, "manual.qlk"), "w") as f:
        f.write(SCRIPT)
    return size


def timed_run(qlrun, folder):
    log = open(os.path.join(folder, "qlrun.txt"), "w")
    start = time.monotonic()
    proc = subprocess.Popen([qlrun, os.path.join(folder, "bench.qlp"), "htm"], stderr=log,
                            stdout=log)
    _, status, usage = os.wait4(proc.pid, 0)
    elapsed = time.monotonic() - start
    log.close()
    proc.returncode = os.waitstatus_to_exitcode(status)
    return elapsed, usage.ru_maxrss / 1024.0, proc.returncode


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--bin", default=os.path.join(ROOT, "build/release/bin"))
    ap.add_argument("--scales", default="1,5")
    ap.add_argument("--langs", default="cpp,pas")
    ap.add_argument("--keep", help="folder that keeps the corpora and their output")
    args = ap.parse_args()
    qlrun = os.path.join(args.bin, "qlrun")
    if not os.access(qlrun, os.X_OK):
        sys.exit(f"{qlrun} is missing: build the release preset first")
    base = args.keep or tempfile.mkdtemp(prefix="qlbench-")
    os.makedirs(base, exist_ok=True)
    print(f"{'corpus':8} {'scale':>5} {'files':>6} {'MB':>7} {'seconds':>8} {'s/MB':>6} "
          f"{'peak MB':>8} {'MB/MB':>6}")
    failed = False
    try:
        for lang in args.langs.split(","):
            for scale in (int(s) for s in args.scales.split(",")):
                folder = os.path.join(base, f"{lang}{scale}x")
                shutil.rmtree(folder, ignore_errors=True)
                os.makedirs(folder)
                size = make_project(folder, lang, FILES_1X * scale) / 1e6
                elapsed, peak, rc = timed_run(qlrun, folder)
                failed |= rc != 0
                print(f"{lang:8} {scale:>4}x {FILES_1X * scale:>6} {size:7.2f} {elapsed:8.2f} "
                      f"{elapsed / size:6.3f} {peak:8.1f} {peak / size:6.1f}"
                      + ("" if rc == 0 else f"  (exit {rc}, see {folder}/qlrun.txt)"), flush=True)
    finally:
        if not args.keep:
            shutil.rmtree(base, ignore_errors=True)
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
