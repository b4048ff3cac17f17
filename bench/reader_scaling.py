#!/usr/bin/env python3
"""Reader time against input size, on inputs built to be quadratic for a careless reader.

bench/reader_scaling.py [CLI]   (default build/src/cellora-cli)

Each case is read by `cellora-cli cat` at a size n and at 4n; a reader whose time grows with
its input shows a ratio near 4, a quadratic one near 16. Best of three runs of each.
"""
import os
import subprocess
import sys
import tempfile
import time
import zipfile

root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
cli = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "build", "src", "cellora-cli")
MAIN = "http://schemas.openxmlformats.org/spreadsheetml/2006/main"
RELS = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"


def xlsx(path, sheets, shared=None, styles=None):
    """sheets: list of (name, sheetData inner XML)."""
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
        listed = "".join(f'<sheet name="{n}" sheetId="{i + 1}" r:id="rId{i + 1}"/>'
                         for i, (n, _) in enumerate(sheets))
        z.writestr("xl/workbook.xml",
                   f'<workbook xmlns="{MAIN}" xmlns:r="{RELS}"><sheets>{listed}</sheets></workbook>')
        rels = "".join(f'<Relationship Id="rId{i + 1}" Target="worksheets/sheet{i + 1}.xml"/>'
                       for i in range(len(sheets)))
        z.writestr("xl/_rels/workbook.xml.rels", f"<Relationships>{rels}</Relationships>")
        for i, (_, data) in enumerate(sheets):
            z.writestr(f"xl/worksheets/sheet{i + 1}.xml",
                       f'<worksheet xmlns="{MAIN}"><sheetData>{data}</sheetData></worksheet>')
        if shared is not None:
            z.writestr("xl/sharedStrings.xml", f'<sst xmlns="{MAIN}">{shared}</sst>')
        if styles is not None:
            z.writestr("xl/styles.xml", f'<styleSheet xmlns="{MAIN}">{styles}</styleSheet>')


def tiny_elements(path, n):
    xlsx(path, [("S", '<row r="1"><c r="A1"><v>1</v></c>' + "<x/>" * n + "</row>")])


def tiny_style_elements(path, n):
    xlsx(path, [("S", '<row r="1"><c r="A1"><v>1</v></c></row>')],
         styles="<numFmts>" + "<y/>" * n + "</numFmts>")


def many_sheets(path, n):
    xlsx(path, [(f"Sheet{i}", f'<row r="1"><c r="A1"><f>Sheet{(i + 1) % n}!A2+1</f></c></row>')
                for i in range(n)])


def many_shared_strings(path, n):
    cells = "".join(f'<row r="{r + 1}"><c r="A{r + 1}" t="s"><v>{r * 7 % n}</v></c></row>'
                    for r in range(0, n, 10))
    xlsx(path, [("S", cells)], shared="".join(f"<si><t>s{i}</t></si>" for i in range(n)))


def csv_doubled_quotes(path, n):
    with open(path, "w") as f:
        f.write('"' + '""' * n + '",x\n')


def csv_bare_quotes(path, n):
    with open(path, "w") as f:
        f.write("a" + '"' * n + "\n")


def csv_unclosed_runs(path, n):
    with open(path, "w") as f:
        f.write(('"a"b' * n) + "\n")


def native_many_sheets(path, n):
    sheets = ",".join(
        '{"name":"S%d","cells":[[0,0,null,"S%d!A2+1",null]],"cols":[],"rows":[],"merges":[],'
        '"cf":[],"freeze":[0,0]}' % (i, (i + 1) % n) for i in range(n))
    with open(path, "w") as f:
        f.write('{"v":1,"styles":[{}],"names":[],"sheets":[%s]}' % sheets)


CASES = [
    ("XML: tiny elements in a sheet", tiny_elements, ".xlsx", 2_000_000),
    ("XML: tiny elements in the styles tree", tiny_style_elements, ".xlsx", 200_000),
    ("XLSX: sheets, each naming the next", many_sheets, ".xlsx", 1_000),
    ("XLSX: shared strings", many_shared_strings, ".xlsx", 500_000),
    ("CSV: one field of doubled quotes", csv_doubled_quotes, ".csv", 4_000_000),
    ("CSV: a run of bare quotes", csv_bare_quotes, ".csv", 4_000_000),
    ("CSV: quoted pieces run together", csv_unclosed_runs, ".csv", 1_000_000),
    ("native: sheets, each naming the next", native_many_sheets, ".cellora", 1_000),
]


def seconds(path):
    best = None
    for _ in range(3):
        start = time.perf_counter()
        run = subprocess.run([cli, "cat", path], stdout=subprocess.DEVNULL,
                             stderr=subprocess.PIPE, text=True)
        took = time.perf_counter() - start
        if run.returncode != 0:
            sys.exit(f"{path}: {run.stderr.strip()}")
        best = took if best is None else min(best, took)
    return best


with tempfile.TemporaryDirectory() as tmp:
    print("| Input | n | time at n | time at 4n | ratio |")
    print("|---|---|---|---|---|")
    for title, make, ext, n in CASES:
        times = []
        for size in (n, 4 * n):
            path = os.path.join(tmp, f"case{ext}")
            make(path, size)
            times.append(seconds(path))
        print(f"| {title} | {n:,} | {times[0] * 1000:.0f} ms | {times[1] * 1000:.0f} ms "
              f"| {times[1] / times[0]:.1f} |", flush=True)
