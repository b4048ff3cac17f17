// node hyperformula.mjs IN.csv OUT.csv
// The HyperFormula side of bench/compare/run: reads a workload's CSV form (numbers, texts and
// "=..." formulas), builds one sheet with buildFromArray, which calculates every formula, and
// writes the calculated values as CSV. HyperFormula reads no .xlsx, so the CSV form stands in
// for the workbook; its parse is part of the time, as the .xlsx parse is for the other programs.

import { readFileSync, writeFileSync } from 'node:fs';
import { HyperFormula } from 'hyperformula';

const [input, output] = process.argv.slice(2);
if (!input || !output) {
  console.error('Usage: node hyperformula.mjs IN.csv OUT.csv');
  process.exit(2);
}

// Comma-separated, "" inside quotes, LF or CR LF: the dialect the workload generator writes.
function parseCsv(text) {
  const rows = [];
  let row = [];
  let i = 0;
  const n = text.length;
  while (i < n) {
    let field = '';
    let quoted = false;
    if (text[i] === '"') {
      quoted = true;
      i++;
      for (;;) {
        const close = text.indexOf('"', i);
        if (close < 0) throw new Error('unterminated quote');
        field += text.slice(i, close);
        i = close + 1;
        if (text[i] === '"') {
          field += '"';
          i++;
        } else {
          break;
        }
      }
    }
    let end = i;
    while (end < n && text[end] !== ',' && text[end] !== '\n' && text[end] !== '\r') end++;
    field += text.slice(i, end);
    i = end;
    row.push(quoted || field === '' || field[0] === '=' ? field : typed(field));
    if (i >= n || text[i] !== ',') {
      rows.push(row);
      row = [];
      if (text[i] === '\r') i++;
    }
    i++;
  }
  return rows;
}

const numberText = /^[-+]?(\d+\.?\d*|\.\d+)([eE][-+]?\d+)?$/;
function typed(field) {
  return numberText.test(field) ? Number(field) : field;
}

function csvField(value) {
  if (value === null || value === undefined) return '';
  if (typeof value === 'number') return String(value);
  if (typeof value === 'boolean') return value ? 'TRUE' : 'FALSE';
  if (typeof value === 'object' && 'value' in value) return value.value; // an error: #N/A...
  const text = String(value);
  return /[",\r\n]/.test(text) ? '"' + text.replaceAll('"', '""') + '"' : text;
}

const rows = parseCsv(readFileSync(input, 'utf8'));
const hf = HyperFormula.buildFromArray(rows, {
  licenseKey: 'gpl-v3',
  maxRows: 1048576,
  maxColumns: 16384,
});
const values = hf.getSheetValues(0);
writeFileSync(output, values.map((r) => r.map(csvField).join(',')).join('\n') + '\n');
