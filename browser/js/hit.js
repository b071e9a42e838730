// Where a click would land, and a witness of where it did land.

// The documents from the element's own up to the top one, as far as the
// frames around it let us reach (same origin).
const documentChain = (el) => {
  const docs = [];
  for (let doc = el.ownerDocument; doc;) {
    docs.push(doc);
    let owner = null;
    try { owner = doc.defaultView && doc.defaultView.frameElement; } catch { owner = null; }
    doc = owner ? owner.ownerDocument : null;
  }
  return docs;
};

const isInside = (target, el) =>
  !!target && (target === el || el.contains(target) ||
               (target.localName === 'label' && target.control === el));

// The element that would receive a click at the element's centre, checked
// in its own document and, through each frame element around it, in the
// documents above: an overlay in a parent document also intercepts.
// '' when the element itself would get it.
const hitTarget = (el) => {
  const rects = el.getClientRects();
  const r = rects.length ? rects[0] : el.getBoundingClientRect();
  let x = r.left + r.width / 2;
  let y = r.top + r.height / 2;
  let target = el;
  for (let doc = el.ownerDocument; doc;) {
    const hit = doc.elementFromPoint(x, y);
    if (!hit) return 'the element is outside the viewport';
    if (!isInside(hit, target)) return describe(hit) + ' intercepts pointer events';
    let owner = null;
    try { owner = doc.defaultView && doc.defaultView.frameElement; } catch { owner = null; }
    if (!owner) return '';
    const box = owner.getBoundingClientRect();
    const style = owner.ownerDocument.defaultView.getComputedStyle(owner);
    x += box.left + owner.clientLeft + (parseFloat(style.paddingLeft) || 0);
    y += box.top + owner.clientTop + (parseFloat(style.paddingTop) || 0);
    target = owner;
    doc = owner.ownerDocument;
  }
  return '';
};

// A document whose parser or render-blocking style sheets are still at work
// lays its elements out again when they arrive: a box measured before then
// is not where the element will be.
const layoutPending = (doc) => {
  if (doc.readyState === 'loading') return true;
  if (doc.readyState === 'complete') return false;
  return Array.from(doc.querySelectorAll('link[rel~="stylesheet" i]')).some((link) => {
    if (link.sheet || link.disabled || link.relList.contains('alternate')) return false;
    const media = link.getAttribute('media');
    try { return !media || doc.defaultView.matchMedia(media).matches; } catch { return true; }
  });
};

const layoutSettled = (el) => documentChain(el).every((doc) => !layoutPending(doc));

// Brings the element to the middle of the view, scrolling the documents
// above it too.
const scrollToView = (el) => {
  if (el.scrollIntoViewIfNeeded) el.scrollIntoViewIfNeeded(true);
  else el.scrollIntoView({block: 'center', inline: 'center'});
};

// Watches where the next press and click go, in the element's document and
// every document above it that we can reach. Events aimed at anything but
// the element are stopped before the page sees them when `block` is set, or
// when the element has moved since it was measured: a click that would land
// elsewhere then does nothing at all. (Without `block`, a click on whatever
// covers an element that stayed put goes through.) A trusted click that
// reaches the element ends the watch and is reported at once as `report`,
// through our world's binding: the caller need not ask.
const WITNESS_BINDING = '__tavemir_reached__';
const armWitness = (el, block, report) => {
  disarmWitness();
  const seen = {down: null, click: null};
  const listeners = [];
  const box = boxOf(el);
  const unwatch = () => listeners.splice(0).forEach((off) => off());
  const watch = (type, slot) => {
    const handler = (event) => {
      const target = event.composedPath()[0] || event.target;
      if (slot && !seen[slot]) seen[slot] = target;
      if (!isInside(target, el) && (block || !el.isConnected || boxOf(el) !== box)) {
        event.preventDefault();
        event.stopImmediatePropagation();
      } else if (type === 'click' && report && event.isTrusted && isInside(target, el)) {
        unwatch();
        const binding = globalThis[WITNESS_BINDING];
        if (typeof binding === 'function') binding(String(report));
      }
    };
    for (const doc of documentChain(el)) {
      const win = doc.defaultView;
      if (!win) continue;
      win.addEventListener(type, handler, true);
      listeners.push(() => win.removeEventListener(type, handler, true));
    }
  };
  watch('pointerdown', 'down');
  watch('mousedown', 'down');
  watch('pointerup', null);
  watch('mouseup', null);
  watch('click', 'click');
  witness = {el, seen, box, remove: unwatch};
  return true;
};

const boxOf = (el) => {
  const r = el.getBoundingClientRect();
  return [r.left, r.top, r.width, r.height].join(',');
};

let witness = null;
const disarmWitness = () => {
  if (witness) witness.remove();
  witness = null;
};

// What the armed witness saw: whether the press or the click reached the
// element, else what it went to, and whether the element moved meanwhile.
const readWitness = () => {
  if (!witness) return {armed: false};
  const {el, seen, box} = witness;
  disarmWitness();
  const reached = isInside(seen.down, el) || isInside(seen.click, el);
  const other = seen.down || seen.click;
  return {armed: true, reached, moved: !el.isConnected || boxOf(el) !== box,
          target: other ? describe(other) : ''};
};
