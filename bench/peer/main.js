#!/usr/bin/env node
'use strict';
// The peer of tavemir-bench: the same runs on playwright-core, driving the
// same Chromium binary with the same switches, headless.
//
//   node main.js run --printer HOST:PORT [--action update|delete] [--target NAME]
//                    [--server-ip IP] [--admin ID] [--password PW]
//                    [--browser PATH] [--browser-args JSON-ARRAY]
//   node main.js reaction [--runs N] [--browser PATH] [--browser-args JSON-ARRAY]
//
// "run" prints one JSON line like tavemir-bench's run lines, plus this Node
// process's peak RSS and CPU time; it exits 0 only if the run succeeded.
// "reaction" prints the delay from a button appearing to the click reaching
// it, as the page's own clock sees it.
const fs = require('fs');
const http = require('http');
const path = require('path');
const { chromium } = require('playwright-core');
const { runAction } = require('./run');

function parseArgs(argv) {
  const options = {};
  for (let i = 0; i + 1 < argv.length; i += 2) {
    if (!argv[i].startsWith('--')) throw new Error(`unexpected argument ${argv[i]}`);
    options[argv[i].slice(2)] = argv[i + 1];
  }
  return options;
}

function browserArgs(options) {
  return options['browser-args'] ? JSON.parse(options['browser-args']) : [];
}

function processFigures() {
  const usage = process.resourceUsage();
  return {
    peak_rss_kb: usage.maxRSS,
    cpu_ms: Math.round((usage.userCPUTime + usage.systemCPUTime) / 1000),
  };
}

function round1(x) {
  return Math.round(x * 10) / 10;
}

async function runCommand(options) {
  const phases = {};
  let phase;
  let phaseStart;
  const onPhase = (name) => {
    const now = performance.now();
    if (phase && phase !== 'done') phases[`${phase}_ms`] = round1(now - phaseStart);
    phase = name;
    phaseStart = now;
  };
  const action = options.action || 'update';
  const started = performance.now();
  let error = null;
  try {
    await runAction({
      printer: options.printer,
      adminId: options.admin || 'admin',
      adminPw: options.password || '',
      action,
      targetName: options.target || '영업팀 공유',
      newServerIp: options['server-ip'] || '192.0.2.10',
      executablePath: options.browser || '/usr/bin/chromium',
      browserArgs: browserArgs(options),
      log: (line) => { if (process.env.PEER_VERBOSE) process.stderr.write(`${line}\n`); },
      onPhase,
    });
  } catch (e) {
    error = String(e && e.message ? e.message : e).split('\n')[0];
  }
  const wall = performance.now() - started;
  const line = {
    action,
    ok: error === null,
    error,
    wall_ms: round1(wall),
    phases,
    ...processFigures(),
  };
  process.stdout.write(`${JSON.stringify(line)}\n`);
  return error === null ? 0 : 1;
}

function percentile(values, p) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.round(p * (sorted.length - 1))];
}

async function reactionCommand(options) {
  const runs = Number(options.runs || 50);
  const pageHtml = fs.readFileSync(path.join(__dirname, '..', 'reaction_page.html'));
  const server = http.createServer((req, res) => {
    res.writeHead(200, { 'content-type': 'text/html; charset=utf-8' });
    res.end(pageHtml);
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const url = `http://127.0.0.1:${server.address().port}/`;
  const profile = fs.mkdtempSync(path.join(require('os').tmpdir(), 'tavemir-peer-profile-'));
  const browser = await chromium.launch({
    executablePath: options.browser || '/usr/bin/chromium',
    headless: true,
    ignoreDefaultArgs: true,
    args: [`--user-data-dir=${profile}`, ...browserArgs(options), '--remote-debugging-pipe'],
  });
  try {
    const page = await (await browser.newContext()).newPage();
    const delays = [];
    for (let run = 0; run < runs; ++run) {
      await page.goto(url);
      await page.getByRole('button', { name: '확인' }).click({ timeout: 10000 });
      const [inserted, clicked] = await page.evaluate(
          () => [Number(document.body.dataset.inserted), Number(document.body.dataset.clicked)]);
      delays.push(clicked - inserted);
    }
    process.stdout.write(`${JSON.stringify({
      bench: 'reaction',
      runs,
      median_ms: round1(percentile(delays, 0.5)),
      p95_ms: round1(percentile(delays, 0.95)),
    })}\n`);
  } finally {
    await browser.close();
    fs.rmSync(profile, { recursive: true, force: true });
    server.close();
  }
  return 0;
}

async function main() {
  const [command, ...rest] = process.argv.slice(2);
  const options = parseArgs(rest);
  if (command === 'run') return runCommand(options);
  if (command === 'reaction') return reactionCommand(options);
  process.stderr.write('usage: main.js run|reaction [options]\n');
  return 2;
}

main().then((code) => { process.exitCode = code; }, (e) => {
  process.stderr.write(`error: ${e && e.message ? e.message : e}\n`);
  process.exitCode = 1;
});
