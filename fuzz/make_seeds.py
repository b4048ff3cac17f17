#!/usr/bin/env python3
"""Seed corpora for the fuzz targets, made from the test fixtures and the tests' own tables.

make_seeds.py ROOT CLI OUT: writes OUT/TARGET/NAME for every target; CLI is a cellora-cli that
converts the workbook fixtures into the program's own .xlsx, .cellora and .csv.
"""
import hashlib
import os
import re
import struct
import subprocess
import sys
import tempfile
import zipfile

root, cli, out = sys.argv[1:4]
fixtures = os.path.join(root, "tests", "fixtures")


def put(target, data):
    if isinstance(data, str):
        data = data.encode("utf-8", "surrogatepass")
    folder = os.path.join(out, target)
    os.makedirs(folder, exist_ok=True)
    name = hashlib.sha1(data).hexdigest()
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


ESCAPE = re.compile(r'\\(u[0-9a-fA-F]{4}|U[0-9a-fA-F]{8}|x[0-9a-fA-F]{1,2}|.)')


def unescape(text):
    def one(m):
        e = m.group(1)
        if e[0] in "uU":
            return chr(int(e[1:], 16))
        if e[0] == "x":
            return chr(int(e[1:], 16))
        return {"n": "\n", "t": "\t", "r": "\r", "0": "\0"}.get(e, e)
    return ESCAPE.sub(one, text)


LITERAL = re.compile(r'(?:u8|u)?"((?:[^"\\\n]|\\.)*)"')


def literals(*names):
    """The string literals of test sources, escapes undone."""
    found = set()
    for name in names:
        with open(os.path.join(root, "tests", name), encoding="utf-8") as f:
            for m in LITERAL.finditer(f.read()):
                found.add(unescape(m.group(1)))
    return sorted(found)


workbooks = [os.path.join(fixtures, "xlsx", n)
             for n in sorted(os.listdir(os.path.join(fixtures, "xlsx"))) if n.endswith(".xlsx")]
with tempfile.TemporaryDirectory() as tmp:
    made = {}
    for i, book in enumerate(workbooks):
        for ext in ("xlsx", "cellora", "csv"):
            target = os.path.join(tmp, f"{i}.{ext}")
            subprocess.run([cli, "convert", book, target], check=True, stdin=subprocess.DEVNULL)
            with open(target, "rb") as f:
                made.setdefault(ext, []).append(f.read())

    packages = [open(b, "rb").read() for b in workbooks] + made["xlsx"]
    formulas, codes = [], []
    for package in packages:
        put("xlsx_reader", package)
        put("zip_reader", package)
        path = os.path.join(tmp, "package.xlsx")
        with open(path, "wb") as f:
            f.write(package)
        with zipfile.ZipFile(path) as z:
            for entry in z.namelist():
                part = z.read(entry)
                put("xml_scanner", part)
                text = part.decode("utf-8", "replace")
                formulas += re.findall(r"<f[^>]*>([^<]*)</f>", text)
                codes += re.findall(r'formatCode="([^"]*)"', text)
    for native in made["cellora"]:
        put("native_reader", native)
    for csv in made["csv"]:
        put("csv_reader", csv)

for text in literals("io/csv_test.cpp"):
    put("csv_reader", text)
entities = {"&quot;": '"', "&lt;": "<", "&gt;": ">", "&apos;": "'", "&amp;": "&"}
for f in formulas + literals("formula/parser_test.cpp", "formula/tokenizer_test.cpp",
                             "formula/rewrite_test.cpp"):
    for k, v in entities.items():
        f = f.replace(k, v)
    put("formula_text", f)
for code in codes + literals("format/format_code_test.cpp", "format/number_format_test.cpp",
                             "format/format_date_test.cpp", "format/format_fraction_test.cpp"):
    for k, v in entities.items():
        code = code.replace(k, v)
    for x in (1234.5678, -0.25, 45000.75, 0.0):
        put("number_format", struct.pack("<d", x) + code.encode("utf-8", "surrogatepass"))
for text in literals("input/input_test.cpp"):
    put("typed_input", text)
    put("typed_input", text + "\n0.00%")
