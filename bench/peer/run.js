'use strict';
// One run of an action, step for step as the C++ run: launch, login, the way
// to the address book, the action's flow, logout, close. Phases are timed
// the same way (launch, login, flow, logout, close).
const fs = require('fs');
const os = require('os');
const path = require('path');
const { chromium } = require('playwright-core');
const { safeClick, fillAndVerify, waitCompleted, selectRowByName } = require('./steps');

function entryUrl(printer) {
  return `http://${printer}/web/guest/ko/websys/webArch/mainFrame.cgi`;
}

async function gotoAddressbook(work, log) {
  const dev = work.getByRole('link', { name: '장치 관리' });
  const ab = work.getByRole('link', { name: '주소록' });
  await dev.waitFor({ state: 'visible', timeout: 20000 });
  for (let n = 1; n <= 5; ++n) {
    let hovered = false;
    try {
      await dev.hover({ timeout: 5000 });
      hovered = true;
    } catch (_) {
    }
    if (hovered) log(`hover: 장치 관리 (try ${n})`);
    else await safeClick(dev, log, `장치 관리 클릭(hover 대체) try ${n}`, true, 8000);
    try {
      await ab.waitFor({ state: 'visible', timeout: 3000 });
      await safeClick(ab, log, '주소록', true, 15000);
      return;
    } catch (_) {
    }
  }
  await safeClick(work.getByText('주소록'), log, '주소록(fallback text)', true, 15000);
}

async function ricohLogin(page, log, printer, adminId, adminPw) {
  const address = entryUrl(printer);
  log(`접속: ${address}`);
  await page.goto(address, { waitUntil: 'domcontentloaded' });
  const header = page.getByTitle('머리글 영역').contentFrame();
  await safeClick(header.getByRole('link', { name: '로그인' }), log, '로그인', true, 15000);
  await page.locator("input[name='userid_work']").fill(adminId);
  await page.locator("input[name='password_work']").fill(adminPw);
  await safeClick(page.getByRole('button', { name: '로그인' }), log, '로그인 버튼', true, 15000);
  const work = page.locator("frame[name='work']").contentFrame();
  await gotoAddressbook(work, log);
  await waitCompleted(work, log);
  return { header, work };
}

async function ricohLogout(header, log) {
  try {
    await safeClick(header.getByRole('link', { name: '로그아웃' }), log, '로그아웃', true, 15000);
  } catch (_) {
    log('주의: 로그아웃 클릭 실패(이미 로그아웃일 수 있음)');
  }
}

async function clickNextAcceptDialogThenConfirmButton(page, work, log) {
  page.once('dialog', (dialog) => dialog.accept().catch(() => {}));
  await safeClick(work.getByRole('button', { name: '다음으로 이동' }), log, '다음으로 이동', true,
                  30000);
  const confirm = work.getByRole('button', { name: '확인' });
  await confirm.waitFor({ state: 'visible', timeout: 30000 });
  await safeClick(confirm, log, '확인(페이지 버튼)', true, 30000);
}

async function flowUpdateServerOnly(page, work, log, targetName, newServerIp) {
  await selectRowByName(work, log, targetName);
  await safeClick(work.getByRole('link', { name: '변경' }), log, '변경', true, 25000);
  await work.getByRole('checkbox', { name: '폴더 수신처' }).check();
  log('체크: 폴더 수신처');
  await safeClick(work.getByRole('button', { name: '다음으로 이동' }), log, '다음으로 이동(수신처)',
                  true, 25000);
  try {
    await safeClick(work.locator('#form_FOLDER').getByText('SMB'), log, 'SMB(프로토콜 화면)', true,
                    8000);
  } catch (_) {
  }
  try {
    await safeClick(work.getByText('FTP', { exact: true }), log, 'FTP(프로토콜 확정)', true, 15000);
  } catch (_) {
    try {
      await work.getByRole('radio', { name: 'FTP' }).check();
      log('체크: FTP 라디오(fallback)');
    } catch (_) {
    }
  }
  const server = work.locator("input[name='folderServerNameIn']").first();
  await fillAndVerify(page, server, newServerIp, log, '서버 이름(필수)');
  await clickNextAcceptDialogThenConfirmButton(page, work, log);
  await safeClick(work.getByRole('link', { name: '새로 고침' }), log, '새로 고침', true, 15000);
  await waitCompleted(work, log);
}

async function flowDelete(page, work, log, targetName) {
  await selectRowByName(work, log, targetName);
  page.once('dialog', (dialog) => dialog.accept().catch(() => {}));
  await safeClick(work.getByRole('link', { name: '삭제' }), log, '삭제', true, 30000);
  const confirm = work.getByRole('link', { name: '확인' });
  await confirm.waitFor({ state: 'visible', timeout: 30000 });
  await safeClick(confirm, log, '확인(페이지 링크)', true, 30000);
  try {
    await safeClick(work.getByRole('link', { name: '새로 고침' }), log, '새로 고침', true, 15000);
  } catch (_) {
  }
  await waitCompleted(work, log);
}

// options: {printer, adminId, adminPw, action, targetName, newServerIp,
// executablePath, browserArgs (every switch but the pipe and the profile),
// log, onPhase(name)}. Resolves when the run has ended; rejects with the
// run's error after closing the browser.
async function runAction(options) {
  const { log, onPhase } = options;
  onPhase('launch');
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'tavemir-peer-profile-'));
  let browser;
  try {
    browser = await chromium.launch({
      executablePath: options.executablePath,
      headless: true,
      // Exactly the switches the C++ layer passes, so that only the driving
      // side differs.
      ignoreDefaultArgs: true,
      args: [`--user-data-dir=${profile}`, ...options.browserArgs, '--remote-debugging-pipe'],
    });
    const context = await browser.newContext();
    const page = await context.newPage();
    onPhase('login');
    const { header, work } = await ricohLogin(page, log, options.printer, options.adminId,
                                              options.adminPw);
    onPhase('flow');
    if (options.action === 'update') {
      await flowUpdateServerOnly(page, work, log, options.targetName, options.newServerIp);
    } else if (options.action === 'delete') {
      await flowDelete(page, work, log, options.targetName);
    } else {
      throw new Error('알 수 없는 동작(action)');
    }
    onPhase('logout');
    await ricohLogout(header, log);
    onPhase('close');
    await context.close();
    await browser.close();
    browser = undefined;
  } finally {
    if (browser) await browser.close().catch(() => {});
    fs.rmSync(profile, { recursive: true, force: true });
    onPhase('done');
  }
}

module.exports = { runAction };
