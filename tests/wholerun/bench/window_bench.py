#!/usr/bin/env python3
"""Times HTML outputs over an earlier manual in the program with its window.

Makes the benchmark's generated C++ project (wholerun_bench.py's corpus; 700 headers by
default) and runs build/release/bin/window_bench on it offscreen: one analysis, then
--outputs HTML outputs, each over the manual of the one before. Prints each run's wall time,
the program's resident memory after it and its peak during the run, and each output's time as
a ratio to the first's; for comparison, the same outputs with qlrun in one process.

--steps runs the menu items given instead ("Output|RTF", "Analysis|Start Analysis"), in turn;
"@break-at:TEXT" breaks the next run once its log says TEXT (e.g. "@break-at:Analyzing text
units"): what the program kept open holds after each kind of run.

--max-ratio R fails when a later output in the program takes more than R times the first.

--rounds N runs N rounds of the runs a user repeats in a session (an analysis, HTML, RTF and
WinHelp outputs, and an HTML output stopped by a break) and prints the program's resident
memory after each round; --idle S then leaves it alone S seconds, its memory told every ten.
--max-growth MIB fails when the memory after the last two rounds (the smaller of them; and at
the end of the idle wait) is more than MIB above the least after rounds 2 to N-2: the first
rounds set up what a program kept open keeps. The message window keeps each run's lines up to its setting
(4 MB of text): --window-kb KB sets it for the program's runs, so that what it keeps by design
does not hide what the runs leave.

usage: window_bench.py [--bin build/release/bin] [--files 700] [--outputs 2]
                       [--steps STEP ...] [--max-ratio R] [--no-qlrun] [--keep DIR]
                       [--rounds N [--idle S] [--max-growth MIB] [--window-kb KB]]
"""
import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import wholerun_bench  # noqa: E402


def qlrun_outputs(qlrun, folder, outputs):
    """The wall time of each HTML output of one qlrun process, from its log's time stamps."""
    shutil.rmtree(os.path.join(folder, "out"), ignore_errors=True)
    start = time.monotonic()
    # qlrun writes its log to the standard error stream.
    log = subprocess.run([qlrun, os.path.join(folder, "bench.qlp")] + ["htm"] * outputs,
                         stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True).stderr
    end = time.monotonic() - start
    stamps = re.findall(r"^\d+/\d+/\d+ (\d+):(\d+):(\d+)$", log, re.M)
    secs = [int(h) * 3600 + int(m) * 60 + int(s) for h, m, s in stamps]
    # One stamp at the analysis's start, one at each output's start.
    if len(secs) != outputs + 1:
        return []
    ends = secs[2:] + [secs[0] + end]
    return [e - b for b, e in zip(secs[1:], ends)]


# One round of what a user repeats with the program kept open; the last HTML output is
# stopped by a break once it writes its pages.
ROUND = ["Analysis|Start Analysis", "Output|HTML", "Output|RTF", "Output|WinHelp",
         "@break-at:Generating HTML files", "Output|HTML"]


def report_rounds(stdout, rounds, max_growth):
    """Prints the resident memory after each round and after the idle wait; false when it grew
    more than max_growth MiB after round 2."""
    runs = re.findall(r"^(\S.*?) \d+\s+\d+\.\d\d\s+(\d+)\s", stdout, re.M)
    per_round = len([s for s in ROUND if not s.startswith("@")])
    if len(runs) != rounds * per_round:
        print(f"{len(runs)} runs reported, not {rounds * per_round}")
        return False
    after = [int(runs[(r + 1) * per_round - 1][1]) for r in range(rounds)]
    idle = [int(m) for m in re.findall(r"^idle \d+\s+(\d+)$", stdout, re.M)]
    print("resident MiB after each round: " + ", ".join(str(a) for a in after) +
          ("; idle: " + ", ".join(str(i) for i in idle) if idle else ""))
    if max_growth is None or rounds < 3:
        return True
    # A round's memory jumps now and then (a run's pages not given back yet): what the runs
    # leave stays in both of the last two, and at the end of the wait.
    # The same for the rounds it is measured from: one of them that jumped would hide it.
    last = max([min(after[-2:])] + idle[-1:])
    base = min(after[1:max(2, rounds - 2)])
    print(f"grew {last - base} MiB after round 2 (bound {max_growth:g})")
    return last - base <= max_growth


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--bin", default=os.path.join(wholerun_bench.ROOT, "build/release/bin"))
    ap.add_argument("--files", type=int, default=700)
    ap.add_argument("--outputs", type=int, default=2)
    ap.add_argument("--steps", nargs="+", help="menu items to run instead of the outputs")
    ap.add_argument("--max-ratio", type=float)
    ap.add_argument("--no-qlrun", action="store_true")
    ap.add_argument("--keep", help="folder that keeps the project and its output")
    ap.add_argument("--rounds", type=int, help="rounds of every kind of run")
    ap.add_argument("--idle", type=int, default=0, help="seconds left alone after the rounds")
    ap.add_argument("--max-growth", type=float, help="MiB the memory may grow after round 2")
    ap.add_argument("--window-kb", type=int, help="KB of text the message window keeps")
    args = ap.parse_args()
    # The program runs in its own folder: a relative --bin names it from here.
    args.bin = os.path.abspath(args.bin)
    program = os.path.join(args.bin, "window_bench")
    if not os.access(program, os.X_OK):
        sys.exit(f"{program} is missing: build the release preset's window_bench first")
    base = args.keep or tempfile.mkdtemp(prefix="qlwinbench-")
    folder = os.path.join(base, f"cpp{args.files}")
    failed = False
    try:
        shutil.rmtree(folder, ignore_errors=True)
        os.makedirs(folder)
        size = wholerun_bench.make_project(folder, "cpp", args.files)
        print(f"{args.files} headers, {size / 1e6:.1f} MB; the program with its window (offscreen):",
              flush=True)
        env = dict(os.environ)
        env.setdefault("QT_QPA_PLATFORM", "offscreen")
        steps = args.steps or [str(args.outputs)]
        if args.rounds:
            steps = ([f"@window-kb:{args.window_kb}"] if args.window_kb else []) + \
                ROUND * args.rounds + ([f"@idle:{args.idle}"] if args.idle else [])
        run = subprocess.run([program, os.path.join(folder, "bench.qlp")] + steps,
                             cwd=args.bin, env=env, capture_output=True, text=True)
        print(run.stdout, end="", flush=True)
        ratios = [float(m) for m in re.findall(
            r"^Output\|HTML \d+\s+\S+\s+\d+\s+(\S+)\s+\d+$", run.stdout, re.M)]
        wanted = len([s for s in steps if s == "Output|HTML"]) if args.steps or args.rounds \
            else args.outputs
        if run.returncode != 0 or len(ratios) != wanted:
            print(f"the program did not run every output (exit {run.returncode})\n{run.stderr}")
            failed = True
        elif args.max_ratio is not None and max(ratios) > args.max_ratio:
            print(f"a later output took {max(ratios):.2f} times the first (over {args.max_ratio:g})")
            failed = True
        if args.rounds and not failed:
            failed = not report_rounds(run.stdout, args.rounds, args.max_growth)
        if not args.no_qlrun and not args.steps and not args.rounds:
            times = qlrun_outputs(os.path.join(args.bin, "qlrun"), folder, args.outputs)
            if times:
                print("qlrun, one process: " + ", ".join(
                    f"output {i + 1} {t:.0f} s ({t / times[0]:.2f})" for i, t in enumerate(times)))
    finally:
        if not args.keep:
            shutil.rmtree(base, ignore_errors=True)
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
