// Waits inside the page: for an element's state, for an element to take an
// action, for a frame to be drawn.

const isDisabled = (el) => {
  if (el.getAttribute('aria-disabled') === 'true') return true;
  try { return el.matches(':disabled'); } catch { return false; }
};

const isEditable = (el) => {
  if (el.isContentEditable) return true;
  if (el.localName === 'textarea') return !el.readOnly;
  if (el.localName === 'input') {
    const type = inputType(el);
    const fillable = ['text', 'password', 'search', 'email', 'tel', 'url', 'number',
                      'date', 'time', 'datetime-local', 'month', 'week', 'color', ''];
    if (!fillable.includes(type)) {
      throw new Error('input of type "' + quoted(type) + '" cannot be filled');
    }
    return !el.readOnly;
  }
  throw new Error('element is not an input, textarea or editable element: ' + describe(el));
};

// One animation frame: how long a change waits for a check where no frame
// comes to run one.
const FRAME_MS = 16;

// Resolves when check() yields a value; rejects with the last reason once
// the time-out passes. Checks run at every tick (an animation frame, or a
// 100 ms beat where frames do not run) and on DOM changes. The first change
// after a tick is checked at once while checks are cheap (a list filled by
// one response is seen as it lands, not a frame later); later changes, and
// every change once a check costs more than CHEAP_CHECK_MS, wait for the
// next tick, so a long list that the page keeps changing costs one query per
// frame. A tick right after a check of a change runs none unless the DOM
// changed again. With `ticksOnly` (checks that compare frames and can only
// succeed on a tick) changes alone never run a check.
const CHEAP_CHECK_MS = 2;
const waitUntil = (check, timeoutMs, ticksOnly = false) => new Promise((resolve, reject) => {
  let done = false;
  let lastReason = 'no element matches';
  let raf = 0;
  let frames = 0;
  let drawn = 0;  // animation frames only, not the beats
  let lastFrameAt = -Infinity;
  let changedSinceCheck = false;
  let checkedSinceTick = false;
  let lastCheckCost = 0;
  let catchUp = 0;
  const finish = (fn, value) => {
    if (done) return;
    done = true;
    observer.disconnect();
    document.removeEventListener('load', changed, true);
    document.removeEventListener('readystatechange', changed);
    cancelAnimationFrame(raf);
    clearInterval(interval);
    clearTimeout(timer);
    clearTimeout(catchUp);
    fn(value);
  };
  const probe = (tick) => {
    if (done) return;
    changedSinceCheck = false;
    const startedAt = performance.now();
    try {
      const r = check(frames, tick, drawn);
      if (r.value) finish(resolve, r.value);
      else lastReason = r.reason;
    } catch (e) {
      finish(reject, e);
    }
    lastCheckCost = performance.now() - startedAt;
  };
  const framesRun = () => performance.now() - lastFrameAt < 150;
  const changed = () => {
    if (ticksOnly || done) return;
    if (!checkedSinceTick && lastCheckCost < CHEAP_CHECK_MS) {
      checkedSinceTick = true;
      return probe(false);
    }
    changedSinceCheck = true;
    // Where no frame will come to check it, a beat of our own does.
    if (!catchUp && !framesRun()) {
      catchUp = setTimeout(() => {
        catchUp = 0;
        if (changedSinceCheck) probe(false);
      }, FRAME_MS);
    }
  };
  const observer = new MutationObserver(changed);
  observer.observe(document, {childList: true, subtree: true, attributes: true, characterData: true});
  // A style sheet or the document itself finishing its load changes no
  // node, and a document whose style sheets are on their way draws no
  // frame: their loads are changes of their own.
  document.addEventListener('load', changed, true);
  document.addEventListener('readystatechange', changed);
  const onTick = () => {
    frames++;
    // A change checked since the last tick already saw this frame's DOM,
    // unless the DOM changed again after it.
    const seen = checkedSinceTick && !changedSinceCheck;
    checkedSinceTick = false;
    if (ticksOnly || !seen) probe(true);
  };
  const frame = () => {
    lastFrameAt = performance.now();
    drawn++;
    onTick();
    if (!done) raf = requestAnimationFrame(frame);
  };
  const interval = setInterval(() => {
    if (!framesRun()) onTick();
  }, 100);
  const timer = setTimeout(() => finish(reject, new Error('__tavemir_timeout__:' + lastReason)),
                           Math.max(0, timeoutMs));
  frames++;
  lastFrameAt = performance.now();
  probe(true);
  if (!done) raf = requestAnimationFrame(frame);
});

const stateCheck = (steps, state) => () => {
  const el = pick(query(steps));
  if (!el) return {reason: 'no element matches'};
  if (state === 'visible' && !isVisible(el)) return {reason: 'element is not visible'};
  return {value: el};
};

// Visible, laid out for good (parser and style sheets done), stable (the
// same box in two consecutive frames) unless `stable` is false, enabled and,
// for fill, editable. Only the pointer needs the box to hold still: a fill
// focuses the element and a scroll is redone by the click that follows.
// Where animation frames run, only a drawn frame between two readings
// counts: a page that moves the element from its own frame callbacks
// leaves the box alone between frames, so a beat read between two slow
// frames (a loaded machine) would see it standing still. Beats count only
// where no frame is drawn: a hidden document, or none drawn for a second.
const LOAD_WAIT_FOR_TYPING_MS = 5000;
const actionableCheck = (steps, opts) => {
  let lastEl = null;
  let lastBox = '';
  let lastFrame = -1;
  let lastDrawn = 0;
  const startedAt = performance.now();
  const framesStalled = () => document.visibilityState !== 'visible' ||
      performance.now() - startedAt > 1000;
  return (frame, tick, drawn) => {
    const el = pick(query(steps));
    if (!el) return {reason: 'no element matches'};
    if (opts.force) return {value: el};
    if (!isVisible(el)) return {reason: 'element is not visible'};
    if (!layoutSettled(el)) return {reason: 'the page is still loading its style sheets'};
    if (opts.stable !== false) {
      // Compared only between ticks: a change seen between two of them may
      // belong to the frame that the next tick shows.
      if (!tick) return {reason: 'element is not stable'};
      const box = boxOf(el);
      const stable = el === lastEl && box === lastBox && frame !== lastFrame &&
          (drawn !== lastDrawn || (drawn === 0 && framesStalled()));
      lastEl = el;
      lastBox = box;
      lastFrame = frame;
      lastDrawn = drawn;
      if (!stable) return {reason: 'element is not stable'};
    }
    if (opts.enabled && isDisabled(el)) return {reason: 'element is disabled'};
    if (opts.editable && !isEditable(el)) return {reason: 'element is not editable'};
    // A load handler that moves the focus (a login page's to its first
    // field) would send the typing that follows into another field: typing
    // waits for the document's load, for a few seconds at most.
    if (opts.editable && el.ownerDocument.readyState !== 'complete' &&
        performance.now() - startedAt < LOAD_WAIT_FOR_TYPING_MS) {
      return {reason: 'the document is still loading'};
    }
    // Scrolling here, in the same call, saves a round trip per action.
    if (opts.scroll || opts.pointer) scrollToView(el);
    if (opts.pointer) {
      const obstacle = hitTarget(el);
      if (obstacle) return {reason: obstacle};
    }
    return {value: el};
  };
};

// Before a pointer action measures the element: scrolled into view, its
// documents laid out for good, and (in a shown window) that layout drawn.
// Then a witness is armed for the events that follow.
const preparePointer = (el, opts, timeoutMs) =>
  waitUntil(() => (layoutSettled(el) ? {value: true}
                                      : {reason: 'the page is still loading its style sheets'}),
            timeoutMs)
      .then(() => {
        if (opts.scroll) scrollToView(el);
        return opts.shown ? framePresented() : true;
      })
      .then(() => (opts.witness ? armWitness(el, opts.block, opts.report) : true));

const framePresented = () => new Promise((resolve) => {
  requestAnimationFrame(() => requestAnimationFrame(() => resolve(true)));
  setTimeout(() => resolve(true), 200);
});
