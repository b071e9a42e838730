'use strict';
// The four element steps, on Playwright locators, with the same time-outs,
// forced clicks, fallbacks and read-back as the C++ automation.

async function safeClick(locator, log, label, force = false, timeout = 25000) {
  await locator.waitFor({ timeout });
  try {
    await locator.scrollIntoViewIfNeeded({ timeout });
  } catch (_) {
    // Ignored, as in the C++ step.
  }
  try {
    await locator.click({ timeout, force });
    log(`클릭: ${label}${force ? ' (force)' : ''}`);
    return;
  } catch (_) {
    // One forced retry below.
  }
  await locator.click({ timeout, force: true });
  log(`클릭: ${label} (force-retry)`);
}

async function fillAndVerify(page, locator, value, log, label, timeout = 25000) {
  await locator.waitFor({ state: 'visible', timeout });
  try {
    await locator.scrollIntoViewIfNeeded({ timeout });
  } catch (_) {
  }
  await locator.click();
  await locator.fill(value);
  try {
    await page.keyboard.press('Tab');
  } catch (_) {
  }
  let actual = '';
  try {
    actual = await locator.inputValue();
  } catch (_) {
    actual = '';
  }
  if (actual.trim() !== value.trim()) {
    throw new Error(`${label} 입력 실패. 현재값='${actual}' 기대='${value}'`);
  }
  log(`✅ ${label} 입력 OK`);
}

async function waitCompleted(work, log, timeout = 40000) {
  log("대기: '완료됨'...");
  try {
    await work.getByText('완료됨').waitFor({ timeout });
    log("✅ '완료됨' 감지");
    return;
  } catch (_) {
  }
  try {
    await work.locator('#ReportListArea_TableBody').waitFor({ state: 'visible', timeout });
    log('✅ 주소록 목록 테이블 감지(완료됨 fallback)');
    return;
  } catch (_) {
  }
  throw new Error("주소록에서 '완료됨'을 확인하지 못했습니다.");
}

// The first row that contains the name, in the list body or, when there is
// none yet, anywhere in the frame.
async function selectRowByName(work, log, targetName, timeout = 25000) {
  log(`대상 찾기: '${targetName}'`);
  const body = work.locator('#ReportListArea_TableBody');
  const scope = (await body.count()) > 0 ? body : work.locator(':root');
  const row = scope.locator('tr').filter({ hasText: targetName }).first();
  await row.waitFor({ timeout });
  const tick = row.locator("input[type='checkbox'], input[type='radio']").first();
  await tick.waitFor({ state: 'visible', timeout });
  await tick.check();
  log('✅ 대상 체크 완료');
  return row;
}

module.exports = { safeClick, fillAndVerify, waitCompleted, selectRowByName };
