// The selector engine, installed once in our isolated world of each document.
// Page scripts cannot see or change it. Every value (name, text, CSS) arrives
// as data in the call's arguments.
(() => {
  if (globalThis.__tavemir) return;

  const SKIPPED_TEXT = new Set(['script', 'style', 'noscript', 'template', 'head', 'title']);
  const BUTTON_INPUTS = new Set(['button', 'submit', 'reset', 'image']);
  const TEXT_VALUE_INPUTS = new Set(['button', 'submit', 'reset']);

  // Trim, and collapse every run of white space (Unicode's, U+3000 included).
  const normalize = (s) => String(s ?? '').replace(/\s+/g, ' ').trim();

  const makeMatcher = (needle, exact) => {
    const n = normalize(needle);
    if (exact) return (hay) => normalize(hay) === n;
    const lower = n.toLowerCase();
    return (hay) => normalize(hay).toLowerCase().includes(lower);
  };

  const inputType = (el) => (el.getAttribute('type') || 'text').toLowerCase();

  // Text as a reader sees it in the markup: text nodes, button inputs' values;
  // never script or style content.
  const elementText = (el) => {
    if (el.localName === 'input') return TEXT_VALUE_INPUTS.has(inputType(el)) ? el.value : '';
    let out = '';
    const walk = (node) => {
      for (let c = node.firstChild; c; c = c.nextSibling) {
        if (c.nodeType === Node.TEXT_NODE) out += c.data;
        else if (c.nodeType === Node.ELEMENT_NODE && !SKIPPED_TEXT.has(c.localName)) {
          if (c.localName === 'input') out += elementText(c);
          else walk(c);
        }
      }
    };
    walk(el);
    return out;
  };

  // Content text for accessible names: text plus images' alt texts.
  const contentText = (el) => {
    let out = '';
    const walk = (node) => {
      for (let c = node.firstChild; c; c = c.nextSibling) {
        if (c.nodeType === Node.TEXT_NODE) out += c.data;
        else if (c.nodeType === Node.ELEMENT_NODE && !SKIPPED_TEXT.has(c.localName)) {
          if (c.localName === 'img' || (c.localName === 'input' && inputType(c) === 'image')) {
            out += ' ' + (c.getAttribute('alt') || '') + ' ';
          } else if (c.localName === 'input') {
            out += elementText(c);
          } else {
            walk(c);
          }
        }
      }
    };
    walk(el);
    return out;
  };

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

  const allElements = (roots) => {
    const out = [];
    for (const root of roots) out.push(...root.querySelectorAll('*'));
    return out;
  };

  const byRole = (roots, step) => {
    const match = makeMatcher(step.value, step.exact);
    return allElements(roots).filter(
        (el) => roleOf(el) === step.role && !hiddenForRoles(el) && match(accessibleName(el)));
  };

  // The innermost elements whose text matches: an element none of whose
  // children matches on its own.
  const byText = (roots, step) => {
    const match = makeMatcher(step.value, step.exact);
    const candidates = allElements(roots).filter(
        (el) => !SKIPPED_TEXT.has(el.localName) && el.localName !== 'html' &&
            match(elementText(el)));
    const set = new Set(candidates);
    return candidates.filter((el) => {
      for (let c = el.firstElementChild; c; c = c.nextElementSibling) {
        if (set.has(c)) return false;
      }
      return true;
    });
  };

  const byTitle = (roots, step) => {
    const match = makeMatcher(step.value, step.exact);
    return allElements(roots).filter(
        (el) => el.hasAttribute('title') && match(el.getAttribute('title')));
  };

  const inDocumentOrder = (elements) => {
    const unique = Array.from(new Set(elements));
    if (unique.length > 1) {
      unique.sort((a, b) =>
          a === b ? 0 : (a.compareDocumentPosition(b) & Node.DOCUMENT_POSITION_FOLLOWING ? -1 : 1));
    }
    return unique;
  };

  const query = (steps) => {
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
        case 'first': next = current.slice(0, 1); break;
        case 'nth': next = current.slice(step.index, step.index + 1); break;
        default: throw new Error('unknown selector step ' + step.kind);
      }
      current = current.length > 1 || step.kind === 'css' ? inDocumentOrder(next) : next;
      if (!current.length) break;
    }
    return current.filter((el) => el !== document);
  };

  // Several matches: act on the first visible one, else the first.
  const pick = (elements) => elements.find(isVisible) || elements[0] || null;

  const describe = (el) => {
    let s = '<' + el.localName;
    if (el.id) s += ' id="' + el.id + '"';
    const cls = el.getAttribute('class');
    if (cls) s += ' class="' + cls + '"';
    s += '>';
    // Shortened by code points: a cut through a surrogate pair would leave
    // half a character in the message.
    const chars = Array.from(normalize(elementText(el)));
    if (chars.length) s += chars.slice(0, 40).join('') + (chars.length > 40 ? '…' : '');
    return s;
  };

  // What a trusted click at the element's centre would land on: '' when the
  // element itself (or a label that forwards to it), else the obstacle.
  const hitTarget = (el) => {
    const rects = el.getClientRects();
    const r = rects.length ? rects[0] : el.getBoundingClientRect();
    const hit = el.ownerDocument.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2);
    if (!hit) return 'the element is outside the viewport';
    if (hit === el || el.contains(hit)) return '';
    if (hit.localName === 'label' && hit.control === el) return '';
    return describe(hit) + ' intercepts pointer events';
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
      if (!fillable.includes(type)) throw new Error('input of type "' + type + '" cannot be filled');
      return !el.readOnly;
    }
    throw new Error('element is not an input, textarea or editable element: ' + describe(el));
  };

  // Resolves when check() yields a value; re-checks on every DOM change, every
  // animation frame and, where frames do not run (a hidden window), every
  // 100 ms. Rejects with the last reason once the time-out passes.
  const waitUntil = (check, timeoutMs) => new Promise((resolve, reject) => {
    let done = false;
    let lastReason = 'no element matches';
    let raf = 0;
    const finish = (fn, value) => {
      if (done) return;
      done = true;
      observer.disconnect();
      cancelAnimationFrame(raf);
      clearInterval(interval);
      clearTimeout(timer);
      fn(value);
    };
    const probe = () => {
      if (done) return;
      try {
        const r = check();
        if (r.value) finish(resolve, r.value);
        else lastReason = r.reason;
      } catch (e) {
        finish(reject, e);
      }
    };
    const observer = new MutationObserver(probe);
    observer.observe(document, {childList: true, subtree: true, attributes: true, characterData: true});
    const frame = () => { probe(); if (!done) raf = requestAnimationFrame(frame); };
    const interval = setInterval(probe, 100);
    const timer = setTimeout(() => finish(reject, new Error('__tavemir_timeout__:' + lastReason)),
                             Math.max(0, timeoutMs));
    frame();
  });

  const stateCheck = (steps, state) => () => {
    const el = pick(query(steps));
    if (!el) return {reason: 'no element matches'};
    if (state === 'visible' && !isVisible(el)) return {reason: 'element is not visible'};
    return {value: el};
  };

  // Visible, stable (same box over consecutive frames unless nothing in the
  // document animates), enabled and, for fill, editable.
  const actionableCheck = (steps, opts) => {
    let lastEl = null;
    let lastBox = '';
    return () => {
      const el = pick(query(steps));
      if (!el) return {reason: 'no element matches'};
      if (opts.force) return {value: el};
      if (!isVisible(el)) return {reason: 'element is not visible'};
      const r = el.getBoundingClientRect();
      const box = [r.left, r.top, r.width, r.height].join(',');
      const animating = document.getAnimations().length > 0;
      const stable = !animating || (el === lastEl && box === lastBox);
      lastEl = el;
      lastBox = box;
      if (!stable) return {reason: 'element is not stable'};
      if (opts.enabled && isDisabled(el)) return {reason: 'element is disabled'};
      if (opts.editable && !isEditable(el)) return {reason: 'element is not editable'};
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

  globalThis.__tavemir = {
    normalize,
    accessibleName,
    elementText,
    query,
    pick,
    isVisible,
    describe,
    count: (steps) => query(steps).length,
    // Resolves once a frame has been drawn since the call (two animation
    // frames), or after 200 ms where frames do not run.
    framePresented: () => new Promise((resolve) => {
      requestAnimationFrame(() => requestAnimationFrame(() => resolve(true)));
      setTimeout(() => resolve(true), 200);
    }),
    // Resolves after the next frame, or after 100 ms where frames do not run.
    nextFrame: () => new Promise((resolve) => {
      requestAnimationFrame(() => resolve(true));
      setTimeout(() => resolve(true), 100);
    }),
    queryOne: (steps) => pick(query(steps)),
    waitFor: (steps, state, timeoutMs) => waitUntil(stateCheck(steps, state), timeoutMs),
    waitActionable: (steps, opts, timeoutMs) => waitUntil(actionableCheck(steps, opts), timeoutMs),
    hitTarget,
    scrollIntoView: (el) => {
      if (el.scrollIntoViewIfNeeded) el.scrollIntoViewIfNeeded(true);
      else el.scrollIntoView({block: 'center', inline: 'center'});
      return true;
    },
    prepareFill: (el) => {
      if (!isEditable(el)) throw new Error('element is not editable');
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
