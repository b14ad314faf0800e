#!/usr/bin/env python3
"""Checks one acceptance case after qlrun ran: check.py CASEDIR RC1 [RC2]
With two statuses, RC1 is the exit status of "qlrun probe.qlp htm" and RC2 that of
"qlrun probe.qlp htm rtf hlp", whose outputs are checked; with one, RC1 is that of
"qlrun probe.qlp htm rtf hlp". Prints one line per failed expectation; exit 0 when all hold.

Every case must write all three outputs with no fatal error, no error or warning of an output
run, tidy-clean pages without a bare "&", links and help jumps that resolve and balanced RTF.
The case's "check" file adds one expectation a line (KEY VALUE; "#" starts a comment):
  rc N|any         exit status of the first run (default 0)
  qlp SED          an edit of the project file (run-case applies it)
  all|htm|rtf|hlp|idx TEXT   TEXT shows in every output, the pages, the RTF manual, the help
                   topics, the index page (tags, control words and hidden text left out)
  noall|nohtm|nortf|nohlp TEXT   TEXT does not show there
  log|nolog REGEX  ana.log matches / does not match (paths relative to the case)
  logcount N REGEX REGEX matches N lines of ana.log
  olog REGEX       the output logs match; oallow REGEX: an output-log line allowed
  raw|noraw REGEX  the pages' HTML source matches / does not match
  rtfraw|hlpraw REGEX  the RTF / help topic files' source matches
  nortfraw|nohlpraw REGEX  ... does not match
  count N TEXT     TEXT shows N times on the pages
  exists NAME      the output folder holds NAME; noexists NAME: it does not
  either K V ;; K V ...   one of the expectations holds
"""
import html, os, re, subprocess, sys, urllib.parse

case, rc = sys.argv[1], int(sys.argv[2])
rc2 = int(sys.argv[3]) if len(sys.argv) > 3 else None
out = os.path.join(case, "out")
fails = []


def rd(p, mode="r"):
    try:
        with open(p, "rb") as f:
            b = f.read()
        return b if mode == "rb" else b.decode("utf-8", "replace")
    except OSError:
        return None


def norm(s):
    return re.sub(r"\s+", " ", s)


def htm_text(suffix=".htm"):
    d = os.path.join(out, "htm")
    if not os.path.isdir(d):
        return None
    parts = []
    for n in sorted(os.listdir(d)):
        if n.endswith(suffix):
            t = rd(os.path.join(d, n))
            # inline elements join their text to what follows (no blank); other tags separate
            t = re.sub(r"(?i)</?(?:a|b|i|u|tt|em|strong|code|kbd|span|font|sup|sub|dfn|var|samp|small|big|s)\b[^>]*>", "", t)
            t = re.sub(r"<[^>]*>", " ", t)
            parts.append(html.unescape(t))
    return norm(" ".join(parts))


def rtf_text(path, helpfile=False):
    """The text a reader of the RTF sees: bytes and \\'xx in the declared code page (1252 by
    default), \\uN as Unicode (its one-byte replacement skipped), control words and braces
    dropped; hidden groups (\\*, \\xe, \\v, \\fldinst) dropped; in a WinHelp topic file
    also the topic footnotes (# $ K A + > ! @ *)."""
    b = rd(path, "rb")
    if b is None:
        return None
    m = re.search(rb"\\ansicpg(\d+)", b)
    cp = "cp" + (m.group(1).decode() if m else "1252")
    try:
        b"x".decode(cp)
    except LookupError:
        cp = "cp1252"
    if helpfile:
        b = re.sub(rb"[#$KA+>!@*]\{\\footnote", lambda m: b"{\\footnote\\v", b)
    res = []
    i, n = 0, len(b)
    skip = 0
    hide = []  # stack of booleans: group is hidden
    def hidden():
        return any(hide)
    while i < n:
        c = b[i:i + 1]
        if c == b"{":
            m = re.match(rb"\{\s*\\(\*|xe\b|v\b|v0|fldinst\b|footnote\\v)", b[i:])
            hide.append(bool(m) and m.group(1) != b"v0")
            i += 1
            continue
        if c == b"}":
            if hide:
                hide.pop()
            i += 1
            continue
        if c == b"\\":
            m = re.match(rb"\\'([0-9a-fA-F]{2})", b[i:])
            if m:
                if skip:
                    skip -= 1
                elif not hidden():
                    res.append(bytes([int(m.group(1), 16)]).decode(cp, "replace"))
                i += 4
                continue
            m = re.match(rb"\\u(-?\d+) ?", b[i:])
            if m:
                if not hidden():
                    res.append(chr(int(m.group(1)) % 65536))
                skip = 1
                i += len(m.group(0))
                continue
            m = re.match(rb"\\([a-zA-Z]+)(-?\d+)? ?", b[i:])
            if m:
                w = m.group(1)
                if w in (b"par", b"line", b"tab", b"cell", b"row", b"page"):
                    res.append(" ")
                i += len(m.group(0))
                continue
            nxt = b[i + 1:i + 2]
            if not hidden():
                res.append(nxt.decode("latin-1") if nxt in (b"{", b"}", b"\\") else " ")
            i += 2
            continue
        if skip and c != b" ":
            skip -= 1
            i += 1
            continue
        if c in (b"\r", b"\n"):
            i += 1
            continue
        if not hidden():
            res.append(c.decode(cp, "replace") if c[0] > 127 else c.decode())
        i += 1
    # \\uN pairs of UTF-16 surrogates stand for one character beyond the 16-bit plane
    return norm("".join(res).encode("utf-16", "surrogatepass").decode("utf-16", "replace"))


def first(d, ext):
    if not os.path.isdir(d):
        return None
    for n in sorted(os.listdir(d)):
        if n.endswith(ext):
            return os.path.join(d, n)
    return None


texts = {}


def get(kind):
    if kind not in texts:
        if kind == "htm":
            texts[kind] = htm_text()
        elif kind == "idx":
            texts[kind] = htm_text("_idx.htm")
        elif kind in ("rtf", "hlp"):
            dd = os.path.join(out, kind)
            fs = sorted(os.path.join(dd, x) for x in os.listdir(dd) if x.endswith(".rtf")) if os.path.isdir(dd) else []
            texts[kind] = " ".join(rtf_text(x, kind == "hlp") for x in fs) if fs else None
        elif kind == "log":
            t = rd(os.path.join(out, "ana.log")) or ""
            texts[kind] = t.replace(case + "/", "")
        elif kind == "olog":
            t = ""
            for n in ("htm.log", "rtf.log", "hlp.log"):
                t += rd(os.path.join(out, n)) or ""
            texts[kind] = t.replace(case + "/", "")
        elif kind == "raw":
            d = os.path.join(out, "htm")
            t = ""
            if os.path.isdir(d):
                for n in sorted(os.listdir(d)):
                    if n.endswith(".htm"):
                        t += rd(os.path.join(d, n))
            texts[kind] = t
    return texts[kind]


KEYS = {"rc", "qlp", "all", "htm", "rtf", "hlp", "idx", "noall", "nohtm", "nortf", "nohlp",
        "log", "nolog", "logcount", "olog", "oallow", "raw", "noraw", "rtfraw", "hlpraw",
        "nortfraw", "nohlpraw", "count", "exists", "noexists", "either"}
want_rc = 0
targets = ["htm", "rtf", "hlp"]
lines = []
with open(os.path.join(case, "check")) as f:
    for ln in f:
        ln = ln.rstrip("\n")
        if not ln.strip() or ln.lstrip().startswith("#"):
            continue
        k, _, v = ln.partition(" ")
        if k not in KEYS:
            # a misspelt key would otherwise hold the case without checking anything
            fails.append(f"check: unknown key '{k}'")
            continue
        lines.append((k, v))
        if k == "rc":
            want_rc = None if v.strip() == "any" else int(v)

no_compiler = "2513" in (rd(os.path.join(out, "hlp.log")) or "")
# the hlp target logs ERROR 2513 where no help compiler is installed: then exit 1
one_run_without_compiler = rc2 is None and rc == 1 and want_rc == 0 and no_compiler
if want_rc is not None and rc != want_rc and not one_run_without_compiler:
    err = re.findall(r"^.*(?:ERROR|FATAL).*$", get("log"), re.M)
    fails.append(f"qlrun {'htm ' if rc2 is not None else ''}exit {rc}, expected {want_rc}" + (f" ({err[0][:90]})" if err else ""))
if rc2 is not None:
    want_rc2 = rc2 if want_rc is None else 1 if (want_rc == 1 or no_compiler) else 0
    if rc2 != want_rc2:
        fails.append(f"qlrun htm rtf hlp exit {rc2}, expected {want_rc2}")

# generic: no fatal error, no reader or writer error in the output runs (2513: no help compiler on Linux)
for ln in (get("log") + get("olog")).splitlines():
    if re.search(r"FATAL|INTERNAL", ln):
        fails.append("log: " + ln.strip()[:110])
allow = [v for k, v in lines if k == "oallow"]
for ln in get("olog").splitlines():
    if re.search(r"\b(ERROR|WARNING)\b", ln) and "2513" not in ln and not any(re.search(a, ln) for a in allow):
        fails.append("output log: " + ln.strip()[:110])
for k in targets:
    if get(k) is None:
        fails.append(f"no {k} output")

# generic: tidy -errors clean, every link target present
hd = os.path.join(out, "htm")
if os.path.isdir(hd):
    pages = {n: rd(os.path.join(hd, n)) for n in os.listdir(hd) if n.endswith(".htm")}
    ids = {n: set(re.findall(r'(?:id|NAME|name)="([^"]*)"', t)) for n, t in pages.items()}
    for n, t in sorted(pages.items()):
        allids = re.findall(r'(?:id|NAME|name)="([^"]*)"', t)
        dup = sorted({i for i in allids if allids.count(i) > 1})
        if dup:
            fails.append(f"{n}: anchor defined twice: {dup[0]}")
        try:
            r = subprocess.run(["tidy", "-errors", "-q", os.path.join(hd, n)], capture_output=True, text=True, errors="replace")
            errs = [l for l in r.stderr.splitlines() if " Error: " in l
                    or "missing </a> before <a>" in l or "already defined" in l]
            if errs:
                fails.append(f"tidy {n}: {errs[0][:100]}")
        except FileNotFoundError:
            fails.append("tidy is not installed: the pages are not checked")
        m_amp = re.search(r"&(?![A-Za-z][A-Za-z0-9]*;|#[0-9]+;|#[xX][0-9a-fA-F]+;)", t)
        if m_amp:
            fails.append(f"{n}: a bare '&' that starts no whole reference: " + t[max(0, m_amp.start() - 30):m_amp.start() + 20].replace("\n", " "))
        for h in re.findall(r'(?:href|src)="([^"]*)"', t):
            h = html.unescape(h)
            if re.match(r"^[a-z]+:", h):
                continue
            # the fragment is split off before %-escapes are decoded (a page name may hold "#")
            fn, _, frag = h.partition("#")
            fn, frag = urllib.parse.unquote(fn), urllib.parse.unquote(frag)
            h = fn + ("#" + frag if frag else "")
            fn = fn or n
            if fn not in pages and not os.path.exists(os.path.join(hd, fn)):
                fails.append(f"{n}: link to missing file {h}")
            elif frag and fn in pages and frag not in ids[fn]:
                fails.append(f"{n}: link to missing anchor {h}")

# generic: every RTF file is one balanced group starting with {\rtf
for kd in ("rtf", "hlp"):
    dd = os.path.join(out, kd)
    if not os.path.isdir(dd):
        continue
    for x in sorted(os.listdir(dd)):
        if not x.endswith(".rtf"):
            continue
        b = (rd(os.path.join(dd, x), "rb") or b"")
        if not b.startswith(b"{\\rtf"):
            fails.append(f"{kd}/{x}: does not start with {{\\rtf")
        depth, bad = 0, False
        for tok in re.finditer(rb"\\[{}\\]|[{}]", b):
            t = tok.group(0)
            if t == b"{":
                depth += 1
            elif t == b"}":
                depth -= 1
                if depth == 0 and tok.end() < len(b.rstrip()):
                    bad = True
        if depth != 0 or bad:
            fails.append(f"{kd}/{x}: braces unbalanced (depth {depth} at the end)")

# generic: WinHelp hotspots have visible text and every jump names a topic of the help file
hd = os.path.join(out, "hlp")
if os.path.isdir(hd):
    raw = "".join((rd(os.path.join(hd, x), "rb") or b"").decode("latin-1") for x in sorted(os.listdir(hd)) if x.endswith(".rtf"))
    topics = set(re.findall(r"\{\\footnote[^{}]*\{[^{}]*#\}\s*([^}\s]+)\s*\}", raw))
    topics |= set(re.findall(r"\{\\footnote\s*#\s*([^}\s]+)\s*\}", raw))
    if re.search(r"\{\\ul(?:db)?\s*\}\{\\v", raw):
        fails.append("hlp: a jump or popup hotspot without text: " + re.search(r".{0,40}\{\\ul(?:db)?\s*\}\{\\v[^}]*\}", raw, re.S).group(0).replace("\n", " ")[-70:])
    for t in re.findall(r"\\ul(?:db)?\b[^{}]*(?:\{[^{}]*\}[^{}]*)*\}\{\\v ([^}]+)\}", raw):
        t = re.sub(r"[>@].*$", "", t.strip().lstrip("%*!"))
        if t and t not in topics:
            fails.append(f"hlp: jump to missing topic {t}")

def one(k, v):
    """The failures of one expectation."""
    fails = []
    if k in ("htm", "rtf", "hlp", "idx"):
        t = get(k)
        if t is not None and v not in t:
            fails.append(f"'{v}' not in {k}")
    elif k == "all":
        for kk in targets:
            t = get(kk)
            if t is not None and v not in t:
                fails.append(f"'{v}' not in {kk}")
    elif k in ("nohtm", "nortf", "nohlp"):
        t = get(k[2:])
        if t is not None and v in t:
            fails.append(f"'{v}' in {k[2:]}")
    elif k == "noall":
        for kk in targets:
            t = get(kk)
            if t is not None and v in t:
                fails.append(f"'{v}' in {kk}")
    elif k == "log":
        if not re.search(v, get("log"), re.M):
            fails.append(f"log lacks /{v}/")
    elif k == "nolog":
        m = re.search(v, get("log"), re.M)
        if m:
            fails.append(f"log has /{v}/: {m.group(0)[:80]}")
    elif k == "olog":
        if not re.search(v, get("olog"), re.M):
            fails.append(f"output logs lack /{v}/")
    elif k in ("rtfraw", "hlpraw"):
        dd = os.path.join(out, k[:3])
        t = "".join((rd(os.path.join(dd, x), "rb") or b"").decode("latin-1") for x in sorted(os.listdir(dd)) if x.endswith(".rtf")) if os.path.isdir(dd) else ""
        if not re.search(v, t, re.M | re.S):
            fails.append(f"{k[:3]} file lacks /{v}/")
    elif k in ("nortfraw", "nohlpraw"):
        dd = os.path.join(out, k[2:5])
        t = "".join((rd(os.path.join(dd, x), "rb") or b"").decode("latin-1") for x in sorted(os.listdir(dd)) if x.endswith(".rtf")) if os.path.isdir(dd) else ""
        m = re.search(v, t, re.M | re.S)
        if m:
            fails.append(f"{k[2:5]} file has /{v}/: {m.group(0)[:60]}")
    elif k == "noexists":
        if os.path.exists(os.path.join(out, v)):
            fails.append(f"file {v} in the output folder")
    elif k == "noraw":
        m = re.search(v, get("raw"), re.M | re.S)
        if m:
            fails.append(f"pages have /{v}/: {m.group(0)[:60]}")
    elif k == "raw":
        if not re.search(v, get("raw"), re.M | re.S):
            fails.append(f"pages lack /{v}/")
    elif k == "logcount":
        # logcount N REGEX: REGEX matches N lines of ana.log
        n, _, rx = v.partition(" ")
        c = len(re.findall(rx, get("log"), re.M))
        if c != int(n):
            fails.append(f"log has /{rx}/ {c} times, expected {n}")
    elif k == "exists":
        if not os.path.exists(os.path.join(out, v)):
            fails.append(f"no file {v} in the output folder")
    elif k == "count":
        # count N TEXT: TEXT occurs N times on the pages (tags stripped)
        n, _, s = v.partition(" ")
        c = get("htm").count(s) if get("htm") else -1
        if c != int(n):
            fails.append(f"'{s}' {c} times on the pages, expected {n}")
    return fails


for k, v in lines:
    if k == "either":
        # either KIND VALUE ;; KIND VALUE ...: holds when one of the alternatives holds
        alts = [a.strip().partition(" ") for a in v.split(";;")]
        res = [one(a[0], a[2]) for a in alts]
        if all(res):
            fails.append("none of: " + " | ".join(r[0] for r in res))
    else:
        fails.extend(one(k, v))

seen = set()
for f_ in fails:
    if f_ not in seen:
        seen.add(f_)
        print(f_)
sys.exit(1 if fails else 0)
