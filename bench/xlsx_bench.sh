#!/bin/sh
# Reads and writes a 1,000,000-cell .xlsx through cellora-cli convert and, in the same run,
# the same conversions by Gnumeric's ssconvert when it is installed.
# Usage: [RUNS=5] bench/xlsx_bench.sh [BUILD_DIR]   (default: build)
set -eu
BUILD=${1:-build}
CLI="$BUILD/src/cellora-cli"
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
[ -n "${KEEP:-}" ] && trap - EXIT && echo "work dir: $WORK"

# 100,000 rows x 10 columns: 7 number columns, 2 columns of shared text (1,000 distinct
# strings), 1 formula column; written by Python's zipfile at deflate level 6.
python3 - "$WORK/in.xlsx" <<'PY'
import sys, zipfile, random
random.seed(1)
rows, out = 100000, []
out.append('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>')
for r in range(1, rows + 1):
    cells = ''.join('<c r="%s%d"><v>%s</v></c>' % (c, r, repr(round(random.random() * 1000, 3))) for c in 'ABCDEFG')
    cells += '<c r="H%d" t="s"><v>%d</v></c><c r="I%d" t="s"><v>%d</v></c>' % (r, random.randrange(1000), r, random.randrange(1000))
    cells += '<c r="J%d"><f>A%d*2+B%d</f></c>' % (r, r, r)
    out.append('<row r="%d">%s</row>' % (r, cells))
out.append('</sheetData></worksheet>')
sst = '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">' + ''.join('<si><t>label %d</t></si>' % i for i in range(1000)) + '</sst>'
ns = 'http://schemas.openxmlformats.org/'
parts = {
  '[Content_Types].xml': '<?xml version="1.0" encoding="UTF-8"?><Types xmlns="%spackage/2006/content-types"><Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/><Default Extension="xml" ContentType="application/xml"/><Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/><Override PartName="/xl/worksheets/sheet1.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/><Override PartName="/xl/sharedStrings.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml"/></Types>' % ns,
  '_rels/.rels': '<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="%spackage/2006/relationships"><Relationship Id="rId1" Type="%sofficeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/></Relationships>' % (ns, ns),
  'xl/workbook.xml': '<?xml version="1.0" encoding="UTF-8"?><workbook xmlns="%sspreadsheetml/2006/main" xmlns:r="%sofficeDocument/2006/relationships"><sheets><sheet name="Data" sheetId="1" r:id="rId1"/></sheets></workbook>' % (ns, ns),
  'xl/_rels/workbook.xml.rels': '<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="%spackage/2006/relationships"><Relationship Id="rId1" Type="%sofficeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/><Relationship Id="rId2" Type="%sofficeDocument/2006/relationships/sharedStrings" Target="sharedStrings.xml"/></Relationships>' % (ns, ns, ns),
  'xl/sharedStrings.xml': sst,
  'xl/worksheets/sheet1.xml': ''.join(out),
}
with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED, compresslevel=6) as z:
    for name, text in parts.items():
        z.writestr(name, text)
PY
ls -l "$WORK/in.xlsx" | awk '{print "input:", $5, "bytes"}'

RUNS=${RUNS:-5}
# Runs the command RUNS times; prints the median wall time and the median CPU time (user +
# system) in seconds. CPU time is the fairer figure while other work shares the machine.
measure() {
    : > "$WORK/times"
    i=0
    while [ "$i" -lt "$RUNS" ]; do
        /usr/bin/time -f "%e %U %S" -o "$WORK/one" "$@" >/dev/null 2>&1
        tail -n 1 "$WORK/one" >> "$WORK/times"
        i=$((i + 1))
    done
    m=$(( (RUNS + 1) / 2 ))
    wall=$(awk '{ print $1 }' "$WORK/times" | sort -n | sed -n "${m}p")
    cpu=$(awk '{ printf "%.2f\n", $2 + $3 }' "$WORK/times" | sort -n | sed -n "${m}p")
    printf 'wall %.2f s, cpu %.2f s (median of %d)' "$wall" "$cpu" "$RUNS"
}

echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
"$CLI" convert "$WORK/in.xlsx" "$WORK/in.cellora"
echo "cellora-cli convert in.xlsx out.csv (read .xlsx):        $(measure "$CLI" convert "$WORK/in.xlsx" "$WORK/out.csv")"
echo "cellora-cli convert in.cellora out.xlsx (write .xlsx):   $(measure "$CLI" convert "$WORK/in.cellora" "$WORK/out.xlsx")"
echo "cellora-cli convert in.cellora out.csv (native baseline): $(measure "$CLI" convert "$WORK/in.cellora" "$WORK/base.csv")"
echo "cellora-cli convert in.xlsx out.xlsx:                    $(measure "$CLI" convert "$WORK/in.xlsx" "$WORK/out2.xlsx")"
if command -v ssconvert >/dev/null 2>&1; then
    echo "ssconvert in.xlsx out.csv:                               $(measure ssconvert "$WORK/in.xlsx" "$WORK/ss.csv")"
    echo "ssconvert in.xlsx out.xlsx:                              $(measure ssconvert "$WORK/in.xlsx" "$WORK/ss.xlsx")"
else
    echo "ssconvert is not installed: no peer figures (apt-get install gnumeric)."
fi
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
