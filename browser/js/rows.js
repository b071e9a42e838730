// The rows around the ticks: the visible rows (`rowCss`) that carry their
// own visible tick (`tickCss`, check boxes or radio buttons): for each tick
// inside the roots (the document when `steps` is empty), the nearest row
// around it. A row's tick is its first visible one. Whether a row holds other
// such rows is told, not judged: what such a row means is the caller's.
const rowVisible = (row) => row.ownerDocument.defaultView.getComputedStyle(row).visibility === 'visible';

// Every row's ticks, in document order, before any row is looked at: the
// rows' own checks then run only for the rows that a caller wants.
const ticksByRow = (steps, rowCss, tickCss) => {
  const roots = steps.length ? query(steps) : [document];
  const byRow = new Map();
  const seen = roots.length > 1 ? new Set() : null;
  for (const root of roots) {
    for (const tick of root.querySelectorAll(tickCss)) {
      if (seen) {
        if (seen.has(tick)) continue;
        seen.add(tick);
      }
      const row = tick.closest(rowCss);
      if (!row || (root !== document && !root.contains(row))) continue;
      const ticks = byRow.get(row);
      if (ticks) ticks.push(tick);
      else byRow.set(row, [tick]);
    }
  }
  // One root's rows come in document order already; sorting a long list
  // of siblings would cost far more than the rest.
  const rows = roots.length > 1 ? inDocumentOrder(Array.from(byRow.keys())) : byRow.keys();
  const shown = new Map();
  // A row hidden by display is seen through its tick; visibility may be
  // set on the row alone.
  const tickOf = (row) => {
    let tick = shown.get(row);
    if (tick === undefined) {
      tick = (rowVisible(row) && byRow.get(row).find(isVisible)) || null;
      shown.set(row, tick);
    }
    return tick;
  };
  // Only a row with another row inside it can hold rows. Rows share their
  // ancestors: each is looked at once, from the first row below it.
  const around = new Set();
  const climbed = new Set();
  for (const row of byRow.keys()) {
    for (let up = row.parentElement; up && !climbed.has(up); up = up.parentElement) {
      climbed.add(up);
      if (byRow.has(up)) around.add(up);
    }
  }
  const holdsRows = (row) => {
    if (!around.has(row)) return false;
    for (const tick of row.querySelectorAll(tickCss)) {
      const inner = tick.closest(rowCss);
      if (inner !== row && byRow.has(inner) && tickOf(inner)) return true;
    }
    return false;
  };
  return {byRow, rows, tickOf, holdsRows};
};

// Keys are handed out only for the rows sent.
const rowItem = (row, tick, aroundRows) => ({
  row,
  tick,
  ticked: Boolean(tick.checked),
  holdsRows: aroundRows,
  hasText: false,
});
const withKeys = (item) => Object.assign(item, {row: pin(item.row), tick: pin(item.tick)});

const withTexts = (item, rowText, cells, match) => {
  item.hasText = true;
  item.text = rowText;
  item.cells = cells;
  item.cellWithText = cells.findIndex(match);
  return item;
};

const cellsOf = (row) => Array.from(row.cells || row.children, elementText);

// Every such row, with its cells' and its own text.
const tickRows = (steps, rowCss, tickCss) => {
  const {rows, tickOf, holdsRows} = ticksByRow(steps, rowCss, tickCss);
  const out = [];
  for (const row of rows) {
    const tick = tickOf(row);
    if (!tick) continue;
    out.push(withKeys(withTexts(rowItem(row, tick, holdsRows(row)), elementText(row),
                              cellsOf(row), () => true)));
  }
  return out;
};

// The rows that hold `text` (not exact), with their texts, and every row
// whose tick is set: what a choice among the rows that hold a text needs.
// A row that does not hold the text costs one reading of its text and its
// ticks' state, nothing more, and is not sent. Of the innermost rows (that
// hold no other rows), those with a cell equal to the text (exact) and the others
// come at most `limit` each, the first in document order; how many more
// there are of each kind comes beside them.
const rowsHoldingNow = (steps, rowCss, tickCss, text, limit) => {
  const {byRow, rows, tickOf, holdsRows} = ticksByRow(steps, rowCss, tickCss);
  const match = makeMatcher(text, false);
  const equal = makeMatcher(text, true);
  const out = [];
  const counted = {equal: 0, others: 0};
  const sent = {equal: 0, others: 0};
  for (const row of rows) {
    const anyTicked = byRow.get(row).some((tick) => tick.checked);
    const rowText = elementText(row);
    const holds = match(rowText);
    if (!holds && !anyTicked) continue;
    const tick = tickOf(row);
    if (!tick) continue;
    const aroundRows = holdsRows(row);
    const item = rowItem(row, tick, aroundRows);
    let wanted = item.ticked;
    if (holds) {
      const cells = cellsOf(row);
      withTexts(item, rowText, cells, match);
      if (!aroundRows) {
        const kind = cells.some(equal) ? 'equal' : 'others';
        counted[kind]++;
        if (sent[kind] < limit || wanted) {
          sent[kind]++;
          wanted = true;
        }
      }
    }
    if (wanted) out.push(withKeys(item));
  }
  return {
    rows: out,
    equalLeftOut: counted.equal - sent.equal,
    othersLeftOut: counted.others - sent.others,
    holding: counted.equal + counted.others,
  };
};

// Waits until an innermost row holds the text. Once a probe has
// failed, a cheap test on the roots' whole text keeps a long list's idle
// probes short.
const rowsHolding = (steps, rowCss, tickCss, text, limit, timeoutMs) => {
  const match = makeMatcher(text, false);
  let failed = false;
  return waitUntil(() => {
    const roots = steps.length ? query(steps) : [document.documentElement];
    if (failed && !roots.some((root) => match(elementText(root)))) {
      return {reason: 'no row holds the text'};
    }
    failed = true;
    const found = rowsHoldingNow(steps, rowCss, tickCss, text, limit);
    if (found.holding > 0) return {value: found};
    return {reason: 'no row with a tick of its own holds the text'};
  }, timeoutMs);
};

// The index of the cell in the first header row (thead) of the table around
// the first matched element whose text is `heading`, both normalised; -1
// when there is none. Header cells are read as the rows' cells are.
const headerColumn = (steps, heading) => {
  const first = query(steps)[0];
  const table = first ? first.closest('table') : null;
  const head = table && table.tHead ? table.tHead.rows[0] : null;
  if (!head) return -1;
  const wanted = normalize(heading);
  return Array.from(head.cells).findIndex((cell) => normalize(elementText(cell)) === wanted);
};
