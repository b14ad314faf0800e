#!/usr/bin/env python3
"""Clean rate of the analysis over real sources: one run of qlrun per file.

Each file gets a project of its own with the bundled example's settings, every declaration
kind generated (gen_unit 511) and the starter script of a new project; the run analyses
only (no output target). A file is clean when its log holds no ERROR or FATAL ERROR line
(documentation errors, "DOC ERROR", are counted apart). Not part of the test suite.

Each set also reports the units of the manual per file (the master's unit count: mean, and
the files with the most) and the elements named by a macro word: a unit heading whose own
(last) name is a word in capitals, digits and underscores with at least two capitals
("Z_ARG", "LIBXML_ATTR_FORMAT"), which real code seldom gives a declared name; the words
found most often are listed to be read.

The sources are the Free Pascal units of the fpc-source package, the QtCore, zlib and
sqlite3 headers of qt6-base-dev, zlib1g-dev and libsqlite3-dev, and the libxml2 public
headers of libxml2-dev (installed for measuring only; the build does not need them). A set
whose package is missing is left out with a note.

--macros FILE gives every project a macro table, as a user defines it on the preprocessor
pages: one macro a line, NAME or NAME() (with an argument list), then "remove" or "params"
(only the arguments stay); "#" starts a comment line. qt_macros.txt beside this script holds
the Qt macros of the QtCore headers.

usage: realcode_clean.py [--bin build/release/bin] [-P 3] [--keep DIR] [--set fpc|c|xml|all]
                         [--list FILE] [--macros FILE]
"""
import argparse
import collections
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
        print("qt6-base-dev is not installed: QtCore left out", file=sys.stderr)
    extra = ["/usr/include/" + n for n in ("zlib.h", "zconf.h", "sqlite3.h", "sqlite3ext.h")]
    missing = [p for p in extra if not os.path.exists(p)]
    if missing:
        print("missing, left out: " + " ".join(missing), file=sys.stderr)
    return qt + [p for p in extra if p not in missing]


def libxml2_headers():
    found = sorted(glob.glob("/usr/include/libxml2/libxml/*.h"))
    if not found:
        print("libxml2-dev is not installed: libxml2 left out", file=sys.stderr)
    return found


# A unit heading of the master, and a name in capitals as macros are written.
HEADLINE = re.compile(r"^@hdline\{(.*)\}$", re.M)
MACRO_WORD = re.compile(r"[A-Z0-9_]*[A-Z][A-Z0-9_]*[A-Z][A-Z0-9_]*")


def master_counts(work):
    """The master's unit count and the unit names whose last part is a macro word."""
    try:
        with open(os.path.join(work, "out", "manual.atc"), encoding="latin-1") as f:
            atc = f.read()
    except OSError:
        return 0, []
    m = re.search(r"^@unitcount<(\d+)>", atc, re.M)
    flagged = []
    for name in set(HEADLINE.findall(atc)):
        last = re.split(r"::|\.", name)[-1]
        if MACRO_WORD.fullmatch(last):
            flagged.append(name)
    return (int(m.group(1)) if m else 0), sorted(flagged)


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
    # A program that did not run (126, 127) or died of a signal is no clean run.
    if status not in (0, 1) and not errors:
        errors = [f"qlrun ended with status {status}"]
    doc_errors = sum(1 for l in log.splitlines() if "DOC ERROR" in l)
    warnings = sum(1 for l in log.splitlines() if re.search(r"\bWARNING\b", l))
    units, flagged = master_counts(work)
    if not args.keep:
        shutil.rmtree(work, ignore_errors=True)
    return source, status, errors, doc_errors, warnings, units, flagged


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--bin", default=os.path.join(ROOT, "build/release/bin"))
    ap.add_argument("-P", type=int, default=3, help="files run at the same time")
    ap.add_argument("--keep", help="keep each file's project and log below this folder")
    ap.add_argument("--set", choices=("fpc", "c", "xml", "all"), default="all")
    ap.add_argument("--list", help="write one line per file (clean, status, errors, documentation "
                    "errors, warnings, units, macro-named elements, file, first error) and one "
                    "line per macro-named element")
    ap.add_argument("--macros", help="the projects' macro table (see qt_macros.txt)")
    args = ap.parse_args()
    args.bin = os.path.abspath(args.bin)  # each run has a folder of its own
    args.work = args.keep or tempfile.mkdtemp(prefix="realcode.")
    os.makedirs(args.work, exist_ok=True)
    project = project_text(args.macros)
    sets = []
    if args.set in ("fpc", "all"):
        sets.append(("Free Pascal units", fpc_units()))
    if args.set in ("c", "all"):
        sets.append(("QtCore, zlib and sqlite3 headers", c_headers()))
    if args.set in ("xml", "all"):
        sets.append(("libxml2 headers", libxml2_headers()))
    lines = []
    index = 0
    with concurrent.futures.ThreadPoolExecutor(max_workers=args.P) as pool:
        for title, files in sets:
            jobs = []
            for f in files:
                jobs.append(pool.submit(run_one, args, index, f, project))
                index += 1
            clean = docs = total_units = 0
            per_file = []
            macro_names = []
            for job in jobs:
                source, status, errors, doc_errors, warnings, units, flagged = job.result()
                clean += not errors
                docs += doc_errors
                total_units += units
                per_file.append((units, source))
                macro_names += flagged
                lines.append(f"{'clean' if not errors else 'FAIL '}\t{status}\t{len(errors)}\t"
                             f"{doc_errors}\t{warnings}\t{units}\t{len(flagged)}\t{source}\t"
                             f"{errors[0] if errors else ''}")
                for name in flagged:
                    lines.append(f"macro-named\t{source}\t{name}")
            if not files:
                continue
            print(f"{title}: {clean} of {len(files)} clean ({100.0 * clean / max(len(files), 1):.1f} %),"
                  f" {docs} documentation errors")
            most = sorted(per_file, reverse=True)[:3]
            print(f"  units: {total_units} in {len(files)} files, {total_units / len(files):.1f} per file;"
                  " most: " + ", ".join(f"{os.path.basename(p)} {n}" for n, p in most))
            words = collections.Counter(re.split(r"::|\.", n)[-1] for n in macro_names)
            print(f"  elements named by a macro word: {len(macro_names)}"
                  + (" (" + ", ".join(f"{w} {c}" for w, c in words.most_common(8)) + ")"
                     if words else ""))
    if args.list:
        with open(args.list, "w", encoding="utf-8") as f:
            f.write("\n".join(lines) + "\n")
    if not args.keep:
        shutil.rmtree(args.work, ignore_errors=True)


if __name__ == "__main__":
    main()
