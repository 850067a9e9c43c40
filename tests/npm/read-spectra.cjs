// Reads spectrum files with third-party readers and prints what they found as one JSON
// document, so that a test can compare it with what the program wrote.
//
//   node read-spectra.cjs MODULES_FOLDER FILE...
//
// MODULES_FOLDER holds the node_modules installed from this folder's package-lock.json.
// Files ending in .dx or .jdx are read as JCAMP-DX, files ending in .spc as SPC. For each
// file the output holds the point count, the first and last x and the y values in the
// reader's order and the units the reader names, or the reader's error.

'use strict';

const fs = require('fs');
const path = require('path');
const { createRequire } = require('module');

const [modules, ...files] = process.argv.slice(2);
if (!modules) {
  process.stderr.write('usage: node read-spectra.cjs MODULES_FOLDER FILE...\n');
  process.exit(2);
}
const load = createRequire(path.join(path.resolve(modules), 'package.json'));

function readJcamp(file) {
  const { convert } = load('jcampconverter');
  // The files are Windows-1252; their labels and numbers are ASCII.
  const result = convert(fs.readFileSync(file, 'latin1'));
  const entry = result.flatten[0];
  if (!entry || entry.spectra.length === 0 || !entry.spectra[0].data) {
    throw new Error('no spectrum found');
  }
  const spectrum = entry.spectra[0];
  return {
    x: spectrum.data.x,
    y: spectrum.data.y,
    xUnit: spectrum.xUnits || '',
    yUnit: spectrum.yUnits || '',
    title: entry.title || '',
  };
}

function readSpc(file) {
  const { parse } = load('spc-parser');
  const result = parse(fs.readFileSync(file));
  if (result.spectra.length === 0) {
    throw new Error('no spectrum found');
  }
  const { x, y } = result.spectra[0].variables;
  return {
    x: x.data,
    y: y.data,
    xUnit: String(result.meta.xUnitsType),
    yUnit: String(result.meta.yUnitsType),
    title: result.meta.memo || '',
    date: result.meta.date,
  };
}

const readers = { '.dx': readJcamp, '.jdx': readJcamp, '.spc': readSpc };

const out = [];
for (const file of files) {
  const reader = readers[path.extname(file).toLowerCase()];
  try {
    if (!reader) {
      throw new Error('no reader for this extension');
    }
    const r = reader(file);
    out.push({
      file,
      count: r.y.length,
      xCount: r.x.length,
      firstX: r.x[0],
      lastX: r.x[r.x.length - 1],
      y: Array.from(r.y),
      xUnit: r.xUnit,
      yUnit: r.yUnit,
      title: r.title,
      date: r.date,
    });
  } catch (error) {
    out.push({ file, error: String(error && error.message ? error.message : error) });
  }
}
process.stdout.write(JSON.stringify(out));
