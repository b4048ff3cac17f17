#!/bin/sh
# Peak memory and time of cellora-cli on packages that expand far beyond their size:
#  - amplified.xlsx: one 1,000,000-character shared string named from 50,000 cells (50 billion
#    characters once expanded), which the reader must refuse quickly;
#  - shared.xlsx: one 10,000-character shared string named from 20,000 cells, a legitimate
#    workbook that must open with memory in step with its file;
#  - styled.xlsx: nine numbers in A1:C3 and styled empty cells out to XFD1048576 (row 1 styled
#    out to the last column, as some writers save whole-row formatting), which must convert by
#    its data alone;
#  - empty.xlsx: one empty sheet, the process's own baseline.
# Usage: bench/guarded_files_bench.sh [BUILD_DIR]   (default: build)
set -eu
BUILD=${1:-build}
CLI="$BUILD/src/cellora-cli"
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT

python3 - "$WORK" <<'PY'
import sys, zipfile
work = sys.argv[1]
main = 'http://schemas.openxmlformats.org/spreadsheetml/2006/main'
odr = 'http://schemas.openxmlformats.org/officeDocument/2006/relationships'
pkg = 'http://schemas.openxmlformats.org/package/2006/relationships'

def package(path, sheet_data, sst=None, styles=None):
    parts = {
        'xl/workbook.xml': '<workbook xmlns="%s" xmlns:r="%s"><sheets><sheet name="Data" '
                           'sheetId="1" r:id="rId1"/></sheets></workbook>' % (main, odr),
        'xl/_rels/workbook.xml.rels': '<Relationships xmlns="%s"><Relationship Id="rId1" '
                                      'Type="%s/worksheet" Target="worksheets/sheet1.xml"/>'
                                      '</Relationships>' % (pkg, odr),
        'xl/worksheets/sheet1.xml': '<worksheet xmlns="%s"><sheetData>%s</sheetData></worksheet>'
                                    % (main, sheet_data),
    }
    if sst is not None:
        parts['xl/sharedStrings.xml'] = '<sst xmlns="%s"><si><t>%s</t></si></sst>' % (main, sst)
    if styles is not None:
        parts['xl/styles.xml'] = styles
    unpacked = 0
    with zipfile.ZipFile(path, 'w', zipfile.ZIP_DEFLATED, compresslevel=6) as z:
        for name, text in parts.items():
            z.writestr(name, text)
            unpacked += len(text.encode())
    print('%s: unpacked %d bytes' % (path.rsplit('/', 1)[1], unpacked))

def naming(cells):
    rows = []
    for r in range(cells // 10):
        rows.append('<row r="%d">%s</row>' % (r + 1, ''.join(
            '<c r="%s%d" t="s"><v>0</v></c>' % (chr(65 + c), r + 1) for c in range(10))))
    return ''.join(rows)

def column(n):
    s = ''
    while n:
        n, k = divmod(n - 1, 26)
        s = chr(65 + k) + s
    return s

package(work + '/amplified.xlsx', naming(50000), ('0123456789' * 100000))
package(work + '/shared.xlsx', naming(20000), ('0123456789' * 1000))
package(work + '/empty.xlsx', '')
styles = ('<styleSheet xmlns="%s"><fills count="3"><fill><patternFill patternType="none"/></fill>'
          '<fill><patternFill patternType="gray125"/></fill><fill><patternFill patternType="solid">'
          '<fgColor rgb="FFFFFF00"/></patternFill></fill></fills><cellXfs count="2"><xf/>'
          '<xf fillId="2"/></cellXfs></styleSheet>' % main)
rows = []
for r in range(1, 4):
    cells = ''.join('<c r="%s%d"><v>%d</v></c>' % ('ABC'[c], r, r * 10 + c) for c in range(3))
    if r == 1:
        cells += ''.join('<c r="%s1" s="1"/>' % column(c) for c in range(4, 16385))
    rows.append('<row r="%d">%s</row>' % (r, cells))
rows.append('<row r="1048576"><c r="XFD1048576" s="1"/></row>')
package(work + '/styled.xlsx', ''.join(rows), styles=styles)
PY

# Exit status, wall time and peak resident memory of one run.
measure() {
    /usr/bin/time -f "%x %e %M" -o "$WORK/one" "$@" >/dev/null 2>"$WORK/err" || true
    tail -n 1 "$WORK/one" | awk '{ printf "exit %d, %.2f s, peak %.1f MB", $1, $2, $3 / 1024 }'
}

echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "convert empty.xlsx out.xlsx:      $(measure "$CLI" convert "$WORK/empty.xlsx" "$WORK/o.xlsx")"
echo "cat empty.xlsx:                   $(measure "$CLI" cat "$WORK/empty.xlsx")"
echo "convert amplified.xlsx out.csv:   $(measure "$CLI" convert "$WORK/amplified.xlsx" "$WORK/o.csv")"
echo "  says: $(tail -n 1 "$WORK/err")"
echo "cat shared.xlsx:                  $(measure "$CLI" cat "$WORK/shared.xlsx")"
echo "convert shared.xlsx out.xlsx:     $(measure "$CLI" convert "$WORK/shared.xlsx" "$WORK/o.xlsx")"
echo "convert styled.xlsx out.csv:      $(measure "$CLI" convert "$WORK/styled.xlsx" "$WORK/s.csv")"
echo "  out.csv: $(wc -c < "$WORK/s.csv") bytes, $(wc -l < "$WORK/s.csv") lines"
"$CLI" convert "$WORK/styled.xlsx" "$WORK/s.cellora"
"$CLI" convert "$WORK/styled.xlsx" "$WORK/s2.xlsx"
echo "convert styled .cellora to csv:   $(measure "$CLI" convert "$WORK/s.cellora" "$WORK/s3.csv")"
echo "convert styled, re-saved .xlsx:   $(measure "$CLI" convert "$WORK/s2.xlsx" "$WORK/s4.csv")"
cmp -s "$WORK/s.csv" "$WORK/s3.csv" && cmp -s "$WORK/s.csv" "$WORK/s4.csv" &&
    echo "  the three CSV files are identical"
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
