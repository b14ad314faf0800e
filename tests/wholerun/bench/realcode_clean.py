#!/usr/bin/env python3
"""Clean rate of the analysis over real sources: one run of qlrun per file.

Each file gets a project of its own with the bundled example's settings, every declaration
kind generated (gen_unit 511) and the starter script of a new project; the run analyses
only (no output target). A file is clean when its log holds no ERROR or FATAL ERROR line
(documentation errors, "DOC ERROR", are counted apart). Not part of the test suite.

The sources are the Free Pascal units of the fpc-source package and the QtCore, zlib and
sqlite3 headers of qt6-base-dev, zlib1g-dev and libsqlite3-dev (installed for measuring
only; the build does not need them).

--macros FILE gives every project a macro table, as a user defines it on the preprocessor
pages: one macro a line, NAME or NAME() (with an argument list), then "remove" or "params"
(only the arguments stay); "#" starts a comment line. qt_macros.txt beside this script holds
the Qt macros of the QtCore headers.

usage: realcode_clean.py [--bin build/release/bin] [-P 3] [--keep DIR] [--set fpc|c|all]
                         [--list FILE] [--macros FILE]
"""
import argparse
import concurrent.futures
import glob
import os
import re
import shutil
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))))

FPC_PACKAGES = ("fcl-base fcl-json fcl-xml fcl-passrc fcl-process fcl-image fcl-db/src/base "
                "fcl-web/src/base fcl-res fcl-stl rtl-objpas fcl-js fcl-fpcunit fcl-net fcl-pdf "
                "fcl-report rtl-generics").split()
# Examples, tests and build scripts inside the source folders are no library units.
FPC_LEFT_OUT = re.compile(r"/(demo|examples?|exampletests|tests?)/|/fpmake\.pp$")


def fpc_units():
    roots = sorted(glob.glob("/usr/share/fpcsrc/*/"))
    if not roots:
        sys.exit("fpc-source is not installed")
    root = roots[-1]
    found = set()
    folders = [root + "rtl/objpas"]
    for p in FPC_PACKAGES:
        folders.append(root + "packages/" + p + ("" if "/src/" in p else "/src"))
    for folder in folders:
        for dirpath, _, names in os.walk(folder):
            for n in names:
                path = os.path.join(dirpath, n)
                if n.endswith((".pp", ".pas")) and not FPC_LEFT_OUT.search(path):
                    found.add(path)
    return sorted(found)


def c_headers():
    qt = sorted(glob.glob("/usr/include/*/qt6/QtCore/*.h") or glob.glob("/usr/include/qt6/QtCore/*.h"))
    if not qt:
        sys.exit("qt6-base-dev is not installed")
    extra = ["/usr/include/" + n for n in ("zlib.h", "zconf.h", "sqlite3.h", "sqlite3ext.h")]
    missing = [p for p in extra if not os.path.exists(p)]
    if missing:
        sys.exit("missing: " + " ".join(missing))
    return qt + extra


MACRO_ACTIONS = {"remove": 1, "params": 2}


def macro_table(path):
    """The project's "cppmacros" entry for the macros listed in path."""
    entries = []
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            words = line.split()
            if not words or words[0].startswith("#"):
                continue
            if len(words) != 2 or words[1] not in MACRO_ACTIONS:
                sys.exit(f"{path}({number}): expected NAME or NAME() and remove or params")
            name, params = (words[0][:-2], 1) if words[0].endswith("()") else (words[0], 0)
            if not re.fullmatch(r"[A-Za-z_][A-Za-z_0-9]*", name):
                sys.exit(f"{path}({number}): not a macro name: {words[0]}")
            action = MACRO_ACTIONS[words[1]]
            entries.append(f"      {name}= cppmacro({name} {params} {action} 0); \n")
    return "  cppmacros= {\n" + "".join(entries) + "  }; \n"


def project_text(macros=None):
    with open(os.path.join(ROOT, "examples/shapes/shapes.qlp"), encoding="latin-1") as f:
        text = f.read()
    text = re.sub(r"gen_unit= \d+;", "gen_unit= 511;", text)
    text = re.sub(r'pas_ext= "[^"]*";', 'pas_ext= "p; pas; pp";', text)
    text = re.sub(r'files= "[^"]*";', 'files= "*";', text)
    if "gen_unit= 511;" not in text or '"p; pas; pp"' not in text:
        sys.exit("the example project no longer has the expected settings")
    if macros:
        at = text.find("  atc_title=")
        if at < 0:
            sys.exit("the example project no longer has the expected settings")
        text = text[:at] + macro_table(macros) + text[at:]
    return text


def run_one(args, index, source, project):
    work = os.path.join(args.work, str(index))
    src = os.path.join(work, "src")
    os.makedirs(src)
    for sub in ("tmp", "config"):
        os.makedirs(os.path.join(work, sub))
    shutil.copy(source, src)
    shutil.copy(os.path.join(ROOT, "app/defaults/ini/default.qlk"), os.path.join(work, "manual.qlk"))
    with open(os.path.join(work, "p.qlp"), "w", encoding="latin-1") as f:
        f.write(project)
    env = dict(os.environ, TMPDIR=os.path.join(work, "tmp"),
               XDG_CONFIG_HOME=os.path.join(work, "config"))
    try:
        r = subprocess.run([os.path.join(args.bin, "qlrun"), os.path.join(work, "p.qlp")],
                           cwd=work, env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                           timeout=300)
        log, status = r.stdout.decode("latin-1"), r.returncode
    except subprocess.TimeoutExpired:
        log, status = "TIMEOUT\n", -1
    errors = [l for l in log.splitlines()
              if re.search(r"(?<!DOC )ERROR( \d+)?:|FATAL ERROR|TIMEOUT", l)]
    doc_errors = sum(1 for l in log.splitlines() if "DOC ERROR" in l)
    warnings = sum(1 for l in log.splitlines() if re.search(r"\bWARNING\b", l))
    if not args.keep:
        shutil.rmtree(work, ignore_errors=True)
    return source, status, errors, doc_errors, warnings


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--bin", default=os.path.join(ROOT, "build/release/bin"))
    ap.add_argument("-P", type=int, default=3, help="files run at the same time")
    ap.add_argument("--keep", help="keep each file's project and log below this folder")
    ap.add_argument("--set", choices=("fpc", "c", "all"), default="all")
    ap.add_argument("--list", help="write one line per file (status, errors, first error)")
    ap.add_argument("--macros", help="the projects' macro table (see qt_macros.txt)")
    args = ap.parse_args()
    args.work = args.keep or tempfile.mkdtemp(prefix="realcode.")
    os.makedirs(args.work, exist_ok=True)
    project = project_text(args.macros)
    sets = []
    if args.set in ("fpc", "all"):
        sets.append(("Free Pascal units", fpc_units()))
    if args.set in ("c", "all"):
        sets.append(("QtCore, zlib and sqlite3 headers", c_headers()))
    lines = []
    index = 0
    with concurrent.futures.ThreadPoolExecutor(max_workers=args.P) as pool:
        for title, files in sets:
            jobs = []
            for f in files:
                jobs.append(pool.submit(run_one, args, index, f, project))
                index += 1
            clean = docs = 0
            for job in jobs:
                source, status, errors, doc_errors, warnings = job.result()
                clean += not errors
                docs += doc_errors
                lines.append(f"{'clean' if not errors else 'FAIL '}\t{status}\t{len(errors)}\t"
                             f"{doc_errors}\t{warnings}\t{source}\t{errors[0] if errors else ''}")
            print(f"{title}: {clean} of {len(files)} clean ({100.0 * clean / max(len(files), 1):.1f} %),"
                  f" {docs} documentation errors")
    if args.list:
        with open(args.list, "w", encoding="utf-8") as f:
            f.write("\n".join(lines) + "\n")
    if not args.keep:
        shutil.rmtree(args.work, ignore_errors=True)


if __name__ == "__main__":
    main()
