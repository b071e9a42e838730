// What the engine offers, as the one name it leaves in our isolated world
// (never in the page's): the C++ side calls these by name.
globalThis.__tavemir = {
  stats,
  normalize,
  matches: (needle, exact, text) => makeMatcher(needle, exact)(text),
  tickRows,
  rowsHolding,
  accessibleName,
  elementText,
  query,
  pick,
  isVisible,
  describe,
  count: (steps) => query(steps).length,
  documentUrl: () => document.URL,
  headerColumn,
  textOutsideForm,
  // Resolves once a frame has been drawn since the call (two animation
  // frames), or after 200 ms where frames do not run.
  framePresented,
  // Resolves after the next frame, or after 100 ms where frames do not run.
  nextFrame: () => new Promise((resolve) => {
    requestAnimationFrame(() => resolve(true));
    setTimeout(() => resolve(true), 100);
  }),
  queryOne: (steps) => pick(query(steps)),
  framePathHolds,
  waitFor: (steps, state, timeoutMs) => waitUntil(stateCheck(steps, state), timeoutMs),
  // With `prepare`, the element found is made ready for the pointer in the
  // same call (preparePointer) before it is handed back.
  waitActionable: (steps, opts, timeoutMs) => {
    const started = performance.now();
    const found =
        waitUntil(actionableCheck(steps, opts), timeoutMs, !opts.force && opts.stable !== false);
    if (!opts.prepare) return found;
    return found.then((el) =>
        preparePointer(el, opts.prepare, timeoutMs - (performance.now() - started)).then(() => el));
  },
  hitTarget,
  readWitness,
  disarmWitness: () => { disarmWitness(); return true; },
  // Returns the element's origin instead when it is not `origin` (a page
  // kept to one): nothing is focused then.
  prepareFill: (el, origin) => {
    if (!isEditable(el)) throw new Error('element is not editable');
    if (origin && el.ownerDocument.location.origin !== origin) {
      return String(el.ownerDocument.location.origin);
    }
    el.focus();
    if (el.localName === 'input' || el.localName === 'textarea') {
      el.select();
    } else {
      const range = el.ownerDocument.createRange();
      range.selectNodeContents(el);
      const selection = el.ownerDocument.defaultView.getSelection();
      selection.removeAllRanges();
      selection.addRange(range);
    }
    return true;
  },
  // What a fill left in the element.
  heldText: (el) =>
    (typeof el.value === 'string' && el.localName !== 'button' ? el.value : el.textContent),
  checkState: (el) => {
    const role = roleOf(el);
    if (role !== 'checkbox' && role !== 'radio') {
      throw new Error('not a check box or radio button: ' + describe(el));
    }
    if (el.localName === 'input') return el.checked;
    return el.getAttribute('aria-checked') === 'true';
  },
  inputValue: (el) => {
    if (el.localName === 'input' || el.localName === 'textarea' || el.localName === 'select') {
      return el.value;
    }
    throw new Error('not an input, textarea or select: ' + describe(el));
  },
};
