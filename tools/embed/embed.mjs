#!/usr/bin/env node
// @ts-check
// Packs the interface build into sources that the config library compiles:
//   embedded_data.bin   every file as one raw Brotli stream, back to back
//   embedded_data.S     pulls the .bin into the program's read-only data
//   embedded_table.cpp  keys (sorted by byte order), offsets, sizes and the
//                       policy hashes of script files and inline scripts
// Usage: node embed.mjs [--name NAME] <interface build folder> <output folder>
// The output is the same byte for byte for the same input, and a file is only
// rewritten when its content changes, so the build does not recompile needlessly.

import { createHash } from 'node:crypto';
import { existsSync, mkdirSync, readdirSync, readFileSync, statSync, writeFileSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { constants, brotliCompressSync } from 'node:zlib';
import { inlineScripts } from './html-scripts.mjs';

const SCRIPT = /\.m?js$/i;
const PAGE = /\.html$/i;

/** @param {string} message @returns {never} */
function fail(message) {
  process.stderr.write(`embed: ${message}\n`);
  process.exit(1);
}

/** @param {string[]} argv */
function parseArgs(argv) {
  let name = 'app';
  /** @type {string[]} */
  const rest = [];
  for (let i = 0; i < argv.length; i++) {
    if (argv[i] === '--name') name = argv[++i] ?? '';
    else rest.push(argv[i] ?? '');
  }
  if (rest.length !== 2) fail('usage: embed.mjs [--name NAME] <interface build folder> <output folder>');
  if (!/^[a-z][a-z0-9_]*$/.test(name)) fail(`the name "${name}" is not a C identifier in lower case`);
  const [dist = '', out = ''] = rest;
  return { name, dist: resolve(dist), out: resolve(out) };
}

// Every regular file below root as [key, path]; keys are "/" + the relative path.
/** @param {string} root */
function listFiles(root) {
  /** @type {[string, string][]} */
  const found = [];
  /** @param {string} dir @param {string} prefix */
  const walk = (dir, prefix) => {
    for (const entry of readdirSync(dir, { withFileTypes: true })) {
      const path = join(dir, entry.name);
      const key = `${prefix}/${entry.name}`;
      const stat = statSync(path);
      if (stat.isDirectory()) walk(path, key);
      else if (stat.isFile()) found.push([key, path]);
    }
  };
  walk(root, '');
  // Byte order of the UTF-8 keys: the order the C++ side searches in.
  return found.sort(([a], [b]) => Buffer.compare(Buffer.from(a), Buffer.from(b)));
}

/** @param {Buffer} bytes */
const hashText = (bytes) => `'sha256-${createHash('sha256').update(bytes).digest('base64')}'`;

/** @param {Buffer} bytes */
function compress(bytes) {
  return brotliCompressSync(bytes, {
    params: {
      [constants.BROTLI_PARAM_MODE]: constants.BROTLI_MODE_GENERIC,
      [constants.BROTLI_PARAM_QUALITY]: 11,
      [constants.BROTLI_PARAM_LGWIN]: 22,
      [constants.BROTLI_PARAM_SIZE_HINT]: bytes.length,
    },
  });
}

// A C++ string literal; anything but printable ASCII becomes an octal escape
// (three digits, so it never swallows the next character).
/** @param {string} text */
function cppString(text) {
  let out = '"';
  for (const byte of Buffer.from(text, 'utf8')) {
    const c = String.fromCharCode(byte);
    if (byte >= 0x20 && byte < 0x7f && c !== '"' && c !== '\\') out += c;
    else out += `\\${byte.toString(8).padStart(3, '0')}`;
  }
  return `${out}"`;
}

/** @param {string} text */
const gasString = (text) => `"${text.replaceAll('\\', '\\\\').replaceAll('"', '\\"')}"`;

/** @param {string} type @param {string} name @param {string[]} items */
function cppArray(type, name, items) {
  if (items.length === 0) return `constexpr std::array<${type}, 0> ${name}{};\n`;
  return `constexpr std::array<${type}, ${items.length}> ${name}{{\n${items.map((i) => `    ${i},\n`).join('')}}};\n`;
}

/** @param {string} path @param {Buffer | string} content */
function writeIfChanged(path, content) {
  const bytes = Buffer.isBuffer(content) ? content : Buffer.from(content, 'utf8');
  if (existsSync(path) && readFileSync(path).equals(bytes)) return;
  writeFileSync(path, bytes);
}

function main() {
  const { name, dist, out } = parseArgs(process.argv.slice(2));
  if (!existsSync(dist) || !statSync(dist).isDirectory()) fail(`no interface build at ${dist}`);
  const files = listFiles(dist);
  if (!files.some(([key]) => key === '/index.html')) fail(`${dist} holds no index.html`);

  /** @type {Buffer[]} */
  const blobs = [];
  /** @type {string[]} */
  const entries = [];
  /** @type {string[]} */
  const globalHashes = [];
  /** @type {string[]} */
  const pageHashes = [];
  let offset = 0;
  for (const [key, path] of files) {
    const bytes = readFileSync(path);
    const stream = compress(bytes);
    if (SCRIPT.test(key)) globalHashes.push(hashText(bytes));
    const hashBegin = pageHashes.length;
    if (PAGE.test(key)) {
      const text = new TextDecoder('utf-8').decode(bytes);
      for (const script of inlineScripts(text)) pageHashes.push(hashText(Buffer.from(script, 'utf8')));
    }
    entries.push(
      `{${cppString(key)}, ${offset}, ${stream.length}, ${bytes.length}, ${hashBegin}, ${pageHashes.length - hashBegin}}`,
    );
    blobs.push(stream);
    offset += stream.length;
  }

  const data = Buffer.concat(blobs);
  const symbol = `arkvel_embedded_${name}_data`;
  const dataPath = join(out, 'embedded_data.bin');
  const digest = createHash('sha256').update(data).digest('hex');
  // The digest line changes the assembler source whenever the data changes, so
  // the object is rebuilt even though the build cannot see into .incbin.
  const asm = `/* Generated by tools/embed/embed.mjs; do not edit. */
/* embedded_data.bin sha256 ${digest} */
    .section .rodata.${symbol},"a",@progbits
    .globl ${symbol}
    .hidden ${symbol}
    .type ${symbol}, @object
    .balign 16
${symbol}:
    .incbin ${gasString(dataPath)}
    .size ${symbol}, . - ${symbol}
    .section .note.GNU-stack,"",@progbits
`;

  const cpp = `// Generated by tools/embed/embed.mjs; do not edit.
// ${entries.length} files, ${data.length} bytes stored.
#include "config/embedded_files.h"

#include <array>
#include <string_view>

extern "C" const unsigned char ${symbol}[];

namespace arkvel_lib::config::generated {
namespace {

${cppArray('EmbeddedEntry', 'entries', entries)}
${cppArray('std::string_view', 'global_hashes', globalHashes.map(cppString))}
${cppArray('std::string_view', 'page_hashes', pageHashes.map(cppString))}
}  // namespace

EmbeddedTable ${name}_table() {
  return {${symbol}, entries, global_hashes, page_hashes};
}

}  // namespace arkvel_lib::config::generated
`;

  mkdirSync(out, { recursive: true });
  writeIfChanged(dataPath, data);
  writeIfChanged(join(out, 'embedded_data.S'), asm);
  writeIfChanged(join(out, 'embedded_table.cpp'), cpp);
}

main();
