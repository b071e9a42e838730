// The selector engine, installed once in our isolated world of each document.
// Page scripts cannot see or change it. Every value (name, text, CSS) arrives
// as data in the call's arguments.
(() => {
  if (globalThis.__tavemir) return;

  const SKIPPED_TEXT = new Set(['script', 'style', 'noscript', 'template', 'head', 'title']);
  const BUTTON_INPUTS = new Set(['button', 'submit', 'reset', 'image']);
  const TEXT_VALUE_INPUTS = new Set(['button', 'submit', 'reset']);

  // The one text rule, as text/white_space states it for our C++ side: every
  // run of Unicode White_Space becomes one space, none is left at either end,
  // U+200B is removed, letter case is kept. JavaScript's \s would take U+FEFF
  // and miss U+0085, so the class is spelt out.
  const WHITE = '[\\t\\n\\v\\f\\r \\u0085\\u00a0\\u1680\\u2000-\\u200a\\u2028\\u2029\\u202f\\u205f\\u3000]';
  const WHITE_RUN = new RegExp(WHITE + '+', 'g');
  const WHITE_ONLY = new RegExp('^' + WHITE + '*$');
  const normalize = (s) => {
    const collapsed = String(s ?? '').replace(/\u200b/g, '').replace(WHITE_RUN, ' ');
    const start = collapsed.startsWith(' ') ? 1 : 0;
    const end = collapsed.length - (collapsed.endsWith(' ') ? 1 : 0);
    return start < end ? collapsed.slice(start, end) : '';
  };

  const makeMatcher = (needle, exact) => {
    const n = normalize(needle);
    if (exact) {
      // Most texts (a long list's cells) differ at a glance; only the rest
      // are normalised. A needle without white space equals a text that is
      // the needle with white space around it, nothing else.
      const spaced = n.includes(' ');
      return (hay) => {
        const text = String(hay ?? '');
        if (text === n) return true;
        if (text.length < n.length) return false;
        if (spaced || text.includes('\u200b')) return normalize(text) === n;
        const at = text.indexOf(n);
        return at >= 0 && WHITE_ONLY.test(text.slice(0, at)) &&
            WHITE_ONLY.test(text.slice(at + n.length));
      };
    }
    const lower = n.toLowerCase();
    // A needle without white space never spans a run of it, so the page's
    // text need not be normalised first: long texts are searched as they are.
    if (!n.includes(' ')) {
      return (hay) => {
        const text = String(hay ?? '');
        return (text.includes('\u200b') ? text.replace(/\u200b/g, '') : text)
            .toLowerCase().includes(lower);
      };
    }
    return (hay) => normalize(hay).toLowerCase().includes(lower);
  };

  const inputType = (el) => (el.getAttribute('type') || 'text').toLowerCase();

  // Elements laid out as blocks (or table parts) unless a page restyles them:
  // their edges separate words, as a line break does.
  const BLOCKS = new Set([
    'address', 'article', 'aside', 'blockquote', 'caption', 'center', 'dd', 'details', 'dialog',
    'dir', 'div', 'dl', 'dt', 'fieldset', 'figcaption', 'figure', 'footer', 'form', 'h1', 'h2',
    'h3', 'h4', 'h5', 'h6', 'header', 'hgroup', 'hr', 'legend', 'li', 'main', 'menu', 'nav', 'ol',
    'optgroup', 'option', 'p', 'pre', 'section', 'summary', 'table', 'tbody', 'td', 'tfoot', 'th',
    'thead', 'tr', 'ul',
  ]);

  // Text as a reader sees it in the markup: text nodes and button inputs'
  // values, with images' alt texts for accessible names; never script or
  // style content. A <br> and the edges of blocks separate words; an open
  // shadow root's text belongs to its host.
  const gatherText = (el, withAlt) => {
    let out = '';
    const walk = (node) => {
      for (let c = node.firstChild; c; c = c.nextSibling) {
        if (c.nodeType === Node.TEXT_NODE) {
          out += c.data;
          continue;
        }
        if (c.nodeType !== Node.ELEMENT_NODE || SKIPPED_TEXT.has(c.localName)) continue;
        const tag = c.localName;
        if (tag === 'br') {
          out += '\n';
        } else if (withAlt && (tag === 'img' || (tag === 'input' && inputType(c) === 'image'))) {
          out += ' ' + (c.getAttribute('alt') || '') + ' ';
        } else if (tag === 'input') {
          out += TEXT_VALUE_INPUTS.has(inputType(c)) ? c.value : '';
        } else if (BLOCKS.has(tag)) {
          out += '\n';
          walk(c);
          out += '\n';
        } else {
          walk(c);
        }
      }
      if (node.shadowRoot) walk(node.shadowRoot);
    };
    walk(el);
    return out;
  };

  const elementText = (el) => {
    if (el.localName === 'input') return TEXT_VALUE_INPUTS.has(inputType(el)) ? el.value : '';
    return gatherText(el, false);
  };

  // Content text for accessible names: text plus images' alt texts.
  const contentText = (el) => gatherText(el, true);

  const roleOf = (el) => {
    const explicit = (el.getAttribute('role') || '').trim().split(/\s+/)[0].toLowerCase();
    if (explicit) return explicit;
    const tag = el.localName;
    if ((tag === 'a' || tag === 'area') && el.hasAttribute('href')) return 'link';
    if (tag === 'button') return 'button';
    if (tag === 'input') {
      const type = inputType(el);
      if (BUTTON_INPUTS.has(type)) return 'button';
      if (type === 'checkbox') return 'checkbox';
      if (type === 'radio') return 'radio';
    }
    return '';
  };

  const isFormControl = (el) =>
    el.localName === 'input' || el.localName === 'select' || el.localName === 'textarea';

  const accessibleName = (el) => {
    const labelledBy = el.getAttribute('aria-labelledby');
    if (labelledBy) {
      const text = labelledBy.split(/\s+/)
          .map((id) => el.ownerDocument.getElementById(id))
          .filter(Boolean).map(contentText).join(' ');
      if (normalize(text)) return text;
    }
    const ariaLabel = el.getAttribute('aria-label');
    if (ariaLabel && normalize(ariaLabel)) return ariaLabel;
    if (el.localName === 'input') {
      const type = inputType(el);
      if (TEXT_VALUE_INPUTS.has(type)) {
        const value = el.getAttribute('value');
        if (value && normalize(value)) return value;
        if (type === 'submit') return 'Submit';
        if (type === 'reset') return 'Reset';
      }
      if (type === 'image') {
        const alt = el.getAttribute('alt') || el.getAttribute('value');
        if (alt && normalize(alt)) return alt;
      }
    }
    if (isFormControl(el) && el.labels && el.labels.length) {
      const text = Array.from(el.labels).map(contentText).join(' ');
      if (normalize(text)) return text;
    }
    if (!isFormControl(el)) {
      const text = contentText(el);
      if (normalize(text)) return text;
    }
    return el.getAttribute('title') || '';
  };

  const isVisible = (el) => {
    if (!el.isConnected) return false;
    const style = el.ownerDocument.defaultView.getComputedStyle(el);
    if (style.visibility !== 'visible') return false;
    if (el.checkVisibility && !el.checkVisibility()) return false;
    const rect = el.getBoundingClientRect();
    return rect.width > 0 && rect.height > 0;
  };

  const hiddenForRoles = (el) => {
    for (let e = el; e; e = e.parentElement) {
      if (e.getAttribute('aria-hidden') === 'true') return true;
    }
    const style = el.ownerDocument.defaultView.getComputedStyle(el);
    if (style.visibility !== 'visible') return true;
    return el.checkVisibility ? !el.checkVisibility() : el.getClientRects().length === 0;
  };

  // Every element under the roots, open shadow trees included.
  const allElements = (roots) => {
    const out = [];
    const collect = (root) => {
      for (const el of root.querySelectorAll('*')) {
        out.push(el);
        if (el.shadowRoot) collect(el.shadowRoot);
      }
    };
    for (const root of roots) {
      collect(root);
      if (root.shadowRoot) collect(root.shadowRoot);
    }
    return out;
  };

  const childElements = (el) => {
    const out = Array.from(el.children);
    if (el.shadowRoot) out.push(...el.shadowRoot.children);
    return out;
  };

  const byRole = (roots, step) => {
    const match = makeMatcher(step.value, step.exact);
    return allElements(roots).filter(
        (el) => roleOf(el) === step.role && match(accessibleName(el)) && !hiddenForRoles(el));
  };

  // The text of every element under `root`, as elementText() gives it, in
  // one walk of the tree: a long list is read once, not once per ancestor.
  const textsUnder = (root) => {
    const texts = new Map();
    const walk = (node) => {
      let out = '';
      for (let c = node.firstChild; c; c = c.nextSibling) {
        if (c.nodeType === Node.TEXT_NODE) {
          out += c.data;
          continue;
        }
        if (c.nodeType !== Node.ELEMENT_NODE || SKIPPED_TEXT.has(c.localName)) continue;
        const tag = c.localName;
        if (tag === 'br') {
          texts.set(c, '');
          out += '\n';
        } else if (tag === 'input') {
          const value = elementText(c);
          texts.set(c, value);
          out += value;
        } else {
          const inner = walk(c);
          texts.set(c, inner);
          out += BLOCKS.has(tag) ? '\n' + inner + '\n' : inner;
        }
      }
      if (node.shadowRoot) out += walk(node.shadowRoot);
      return out;
    };
    walk(root);
    return texts;
  };

  // The innermost elements whose text matches: an element none of whose
  // children matches on its own. An element's text holds each child's, so a
  // subtree whose text lacks the needle (not exact, whatever the case) holds
  // no match and is not searched: on a long list only the matching rows are
  // opened. Children come as allElements() orders them, so the result is in
  // document order.
  const byText = (roots, step) => {
    const match = makeMatcher(step.value, step.exact);
    const mayHold = step.exact ? makeMatcher(step.value, false) : match;
    const out = [];
    for (const root of roots) {
      const texts = textsUnder(root);
      // Whether `el` or an element under it matched.
      const visit = (el) => {
        if (SKIPPED_TEXT.has(el.localName)) return false;
        const text = texts.get(el) ?? elementText(el);
        if (!mayHold(text)) return false;
        let inner = false;
        if (el.shadowRoot) for (const c of el.shadowRoot.children) inner = visit(c) || inner;
        for (let c = el.firstElementChild; c; c = c.nextElementSibling) inner = visit(c) || inner;
        if (inner || el.localName === 'html' || !match(text)) return inner;
        out.push(el);
        return true;
      };
      for (const c of root.children) visit(c);
      if (root.shadowRoot) for (const c of root.shadowRoot.children) visit(c);
    }
    return out;
  };

  const byTitle = (roots, step) => {
    const match = makeMatcher(step.value, step.exact);
    return allElements(roots).filter(
        (el) => el.hasAttribute('title') && match(el.getAttribute('title')));
  };

  // The element itself, then the hosts of the shadow trees it lies in.
  const hostChain = (el) => {
    const chain = [el];
    for (let root = el.getRootNode(); root.host; root = root.host.getRootNode()) {
      chain.push(root.host);
    }
    return chain;
  };

  // Document order, with a shadow tree's content right after its host.
  const compareOrder = (a, b) => {
    if (a === b) return 0;
    if (a.getRootNode() !== b.getRootNode()) {
      const chainA = hostChain(a);
      const chainB = hostChain(b);
      for (const x of chainA) {
        const y = chainB.find((n) => n.getRootNode() === x.getRootNode());
        if (!y) continue;
        if (x === y) return chainA.indexOf(x) < chainB.indexOf(y) ? -1 : 1;
        return x.compareDocumentPosition(y) & Node.DOCUMENT_POSITION_FOLLOWING ? -1 : 1;
      }
    }
    return a.compareDocumentPosition(b) & Node.DOCUMENT_POSITION_FOLLOWING ? -1 : 1;
  };

  const inDocumentOrder = (elements) => {
    const unique = Array.from(new Set(elements));
    if (unique.length > 1) unique.sort(compareOrder);
    return unique;
  };

  // Elements handed out by key: the same element keeps its key, and a key
  // finds nothing once its element has left the document, so an action aimed
  // at a judged element can never land on a look-alike drawn in its place.
  const pinPrefix = Math.random().toString(36).slice(2) + '-';
  let pinCount = 0;
  const pinKeys = new WeakMap();
  const pinned = new Map();
  const pin = (el) => {
    let key = pinKeys.get(el);
    if (!key) {
      key = pinPrefix + ++pinCount;
      pinKeys.set(el, key);
      pinned.set(key, new WeakRef(el));
    }
    return key;
  };
  const unpin = (key) => {
    const el = pinned.get(key)?.deref();
    if (!el || !el.isConnected) {
      if (!el) pinned.delete(key);
      throw new Error('the element is no longer in the document');
    }
    return el;
  };

  // How many queries this document has run: a wait's cost, for benchmarks.
  const stats = {queries: 0};

  const query = (steps) => {
    stats.queries++;
    let current = [document];
    for (const step of steps) {
      let next;
      switch (step.kind) {
        case 'css':
          next = [];
          for (const root of current) next.push(...root.querySelectorAll(step.value));
          break;
        case 'role': next = byRole(current, step); break;
        case 'text': next = byText(current, step); break;
        case 'title': next = byTitle(current, step); break;
        case 'has_text': {
          const match = makeMatcher(step.value, false);
          next = current.filter((el) => el !== document && match(elementText(el)));
          break;
        }
        case 'pinned': next = [unpin(step.value)]; break;
        case 'first': next = current.slice(0, 1); break;
        case 'nth': next = current.slice(step.index, step.index + 1); break;
        default: throw new Error('unknown selector step ' + step.kind);
      }
      // One root's matches come in document order already.
      current = current.length > 1 ? inDocumentOrder(next) : next;
      if (!current.length) break;
    }
    return current.filter((el) => el !== document);
  };

  // Several matches: act on the first visible one, else the first.
  const pick = (elements) => elements.find(isVisible) || elements[0] || null;

  // A page's text as an error message quotes it: on one line, at most
  // `limit` characters. Shortened by code points: a cut through a surrogate
  // pair would leave half a character in the message.
  const quoted = (text, limit = 40) => {
    const chars = Array.from(normalize(text));
    return chars.slice(0, limit).join('') + (chars.length > limit ? '…' : '');
  };

  const describe = (el) => {
    let s = '<' + quoted(el.localName);
    if (el.id) s += ' id="' + quoted(el.id) + '"';
    const cls = el.getAttribute('class');
    if (cls) s += ' class="' + quoted(cls) + '"';
    return s + '>' + quoted(elementText(el));
  };

  // What a trusted click at the element's centre would land on: '' when the
  // element itself (or a label that forwards to it), else the obstacle.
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

  // Watches where the next press and click go, in the element's document and
  // every document above it that we can reach. Events aimed at anything but
  // the element are stopped before the page sees them when `block` is set, or
  // when the element has moved since it was measured: a click that would land
  // elsewhere then does nothing at all. (Without `block`, a click on whatever
  // covers an element that stayed put goes through.)
  const armWitness = (el, block) => {
    disarmWitness();
    const seen = {down: null, click: null};
    const listeners = [];
    const box = boxOf(el);
    const watch = (type, slot) => {
      const handler = (event) => {
        const target = event.composedPath()[0] || event.target;
        if (slot && !seen[slot]) seen[slot] = target;
        if (!isInside(target, el) && (block || !el.isConnected || boxOf(el) !== box)) {
          event.preventDefault();
          event.stopImmediatePropagation();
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
    witness = {el, seen, box, remove: () => listeners.forEach((off) => off())};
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

  // One animation frame: the least time between two checks of a wait.
  const FRAME_MS = 16;

  // Resolves when check() yields a value; rejects with the last reason once
  // the time-out passes. Checks run at every tick (an animation frame, or a
  // 100 ms beat where frames do not run) and on DOM changes, but never twice
  // within one frame: a change right after a check is left to the next tick,
  // so a long list that the page keeps changing costs one query per frame.
  // With `ticksOnly` (checks that compare frames and can only succeed on a
  // tick) changes alone never run a check.
  const waitUntil = (check, timeoutMs, ticksOnly = false) => new Promise((resolve, reject) => {
    let done = false;
    let lastReason = 'no element matches';
    let raf = 0;
    let frames = 0;
    let drawn = 0;  // animation frames only, not the beats
    let lastCheckAt = -Infinity;
    let lastFrameAt = -Infinity;
    let changedSinceCheck = false;
    let catchUp = 0;
    const finish = (fn, value) => {
      if (done) return;
      done = true;
      observer.disconnect();
      cancelAnimationFrame(raf);
      clearInterval(interval);
      clearTimeout(timer);
      clearTimeout(catchUp);
      fn(value);
    };
    const probe = (tick) => {
      if (done) return;
      lastCheckAt = performance.now();
      changedSinceCheck = false;
      try {
        const r = check(frames, tick, drawn);
        if (r.value) finish(resolve, r.value);
        else lastReason = r.reason;
      } catch (e) {
        finish(reject, e);
      }
    };
    const framesRun = () => performance.now() - lastFrameAt < 150;
    const changed = () => {
      if (ticksOnly || done) return;
      if (performance.now() - lastCheckAt >= FRAME_MS) return probe(false);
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
    const onTick = () => {
      frames++;
      // A check less than a frame ago already saw this frame's DOM; what
      // changed since then waits for the next tick.
      if (ticksOnly || performance.now() - lastCheckAt >= FRAME_MS) probe(true);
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
  // same box in two consecutive frames), enabled and, for fill, editable.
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
      if (opts.enabled && isDisabled(el)) return {reason: 'element is disabled'};
      if (opts.editable && !isEditable(el)) return {reason: 'element is not editable'};
      // A load handler that moves the focus (a login page's to its first
      // field) would send the typing that follows into another field: typing
      // waits for the document's load, for a few seconds at most.
      if (opts.editable && el.ownerDocument.readyState !== 'complete' &&
          performance.now() - startedAt < LOAD_WAIT_FOR_TYPING_MS) {
        return {reason: 'the document is still loading'};
      }
      if (opts.pointer) {
        // Scrolling here, in the same call, saves a round trip per action.
        if (el.scrollIntoViewIfNeeded) el.scrollIntoViewIfNeeded(true);
        else el.scrollIntoView({block: 'center', inline: 'center'});
        const obstacle = hitTarget(el);
        if (obstacle) return {reason: obstacle};
      }
      return {value: el};
    };
  };

  const framePresented = () => new Promise((resolve) => {
    requestAnimationFrame(() => requestAnimationFrame(() => resolve(true)));
    setTimeout(() => resolve(true), 200);
  });

  // The visible rows (`rowCss`) that carry their own visible tick (`tickCss`,
  // check boxes or radio buttons): for each tick inside the roots (the
  // document when `steps` is empty), the nearest row around it. A row's tick
  // is its first visible one; a row that holds other such rows is a
  // container (layout, not an entry).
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
    // Only a row with another row inside it can be a container.
    const around = new Set();
    for (const row of byRow.keys()) {
      for (let up = row.parentElement; up; up = up.parentElement) {
        if (byRow.has(up)) around.add(up);
      }
    }
    const isContainer = (row) => {
      if (!around.has(row)) return false;
      for (const tick of row.querySelectorAll(tickCss)) {
        const inner = tick.closest(rowCss);
        if (inner !== row && byRow.has(inner) && tickOf(inner)) return true;
      }
      return false;
    };
    return {byRow, rows, tickOf, isContainer};
  };

  // Keys are handed out only for the rows sent.
  const rowItem = (row, tick, container) => ({
    row,
    tick,
    ticked: Boolean(tick.checked),
    container,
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
    const {rows, tickOf, isContainer} = ticksByRow(steps, rowCss, tickCss);
    const out = [];
    for (const row of rows) {
      const tick = tickOf(row);
      if (!tick) continue;
      out.push(withKeys(withTexts(rowItem(row, tick, isContainer(row)), elementText(row),
                                cellsOf(row), () => true)));
    }
    return out;
  };

  // The rows that hold `text` (not exact), with their texts, and every row
  // whose tick is set: what a choice among the rows that hold a text needs.
  // A row that does not hold the text costs one reading of its text and its
  // ticks' state, nothing more, and is not sent. Of the rows that are no
  // container, those with a cell equal to the text (exact) and the others
  // come at most `limit` each, the first in document order; how many more
  // there are of each kind comes beside them.
  const rowsHoldingNow = (steps, rowCss, tickCss, text, limit) => {
    const {byRow, rows, tickOf, isContainer} = ticksByRow(steps, rowCss, tickCss);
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
      const container = isContainer(row);
      const item = rowItem(row, tick, container);
      let wanted = item.ticked;
      if (holds) {
        const cells = cellsOf(row);
        withTexts(item, rowText, cells, match);
        if (!container) {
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

  // Waits until a row that is no container holds the text. Once a probe has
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

  // Hidden here means hidden by display or visibility anywhere up the chain,
  // or without a box: what a reader of the screen cannot see.
  const shownUpTheChain = (element) => {
    for (let e = element; e; e = e.parentElement) {
      const style = getComputedStyle(e);
      if (style.display === 'none' || style.visibility === 'hidden') return false;
    }
    return element.getClientRects().length > 0;
  };

  const textOutsideForm = (steps, limit) => {
    const field = query(steps).find(shownUpTheChain);
    if (!field) return null;
    const form = field.form || field.closest('form') || field;
    const doc = field.ownerDocument;
    const walker = doc.createTreeWalker(doc.body || doc.documentElement, NodeFilter.SHOW_TEXT);
    const parts = [];
    let length = 0;
    for (let node = walker.nextNode(); node && length < limit; node = walker.nextNode()) {
      const parent = node.parentElement;
      if (!parent || form.contains(node)) continue;
      if (parent.closest('script, style, noscript, template, title')) continue;
      const text = normalize(node.data);
      if (!text || !shownUpTheChain(parent)) continue;
      parts.push(text);
      length += text.length + 1;
    }
    return Array.from(normalize(parts.join(' '))).slice(0, limit).join('');
  };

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
    headerColumn: (steps, heading) => {
      const first = query(steps)[0];
      const table = first ? first.closest('table') : null;
      const head = table && table.tHead ? table.tHead.rows[0] : null;
      if (!head) return -1;
      const wanted = normalize(heading);
      return Array.from(head.cells).findIndex((cell) => normalize(cell.textContent) === wanted);
    },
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
    waitFor: (steps, state, timeoutMs) => waitUntil(stateCheck(steps, state), timeoutMs),
    waitActionable: (steps, opts, timeoutMs) =>
        waitUntil(actionableCheck(steps, opts), timeoutMs, !opts.force),
    hitTarget,
    // Before a pointer action measures the element: scrolled into view, its
    // documents laid out for good, and (in a shown window) that layout drawn.
    // Then a witness is armed for the events that follow.
    preparePointer: (el, opts, timeoutMs) =>
      waitUntil(() => (layoutSettled(el) ? {value: true}
                                          : {reason: 'the page is still loading its style sheets'}),
                timeoutMs)
          .then(() => {
            if (opts.scroll) {
              if (el.scrollIntoViewIfNeeded) el.scrollIntoViewIfNeeded(true);
              else el.scrollIntoView({block: 'center', inline: 'center'});
            }
            return opts.shown ? framePresented() : true;
          })
          .then(() => (opts.witness ? armWitness(el, opts.block) : true)),
    readWitness,
    disarmWitness: () => { disarmWitness(); return true; },
    scrollIntoView: (el) => {
      if (el.scrollIntoViewIfNeeded) el.scrollIntoViewIfNeeded(true);
      else el.scrollIntoView({block: 'center', inline: 'center'});
      return true;
    },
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
})();
