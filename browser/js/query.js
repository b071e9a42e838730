// Selector steps resolved to elements, and how errors name an element.

const isVisible = (el) => {
  if (!el.isConnected) return false;
  const style = el.ownerDocument.defaultView.getComputedStyle(el);
  if (style.visibility !== 'visible') return false;
  if (el.checkVisibility && !el.checkVisibility()) return false;
  const rect = el.getBoundingClientRect();
  return rect.width > 0 && rect.height > 0;
};

const byRole = (roots, step) => {
  const match = makeMatcher(step.value, step.exact);
  return allElements(roots).filter(
      (el) => roleOf(el) === step.role && match(accessibleName(el)) && !hiddenForRoles(el));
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

// How many queries this document has run: a wait's cost, for benchmarks.
const stats = {queries: 0};

const query = (steps, root = document) => {
  stats.queries++;
  let current = [root];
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
        next = current.filter((el) => el !== root && match(elementText(el)));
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
  return current.filter((el) => el !== root);
};

// Several matches: act on the first visible one, else the first.
const pick = (elements) => elements.find(isVisible) || elements[0] || null;

// Whether the frame elements `path` (outermost first, each picked in the
// document around it as a look-up picks it) lead from the top document to
// this one. A frame element known from an earlier look-up is confirmed
// so, within the call that then works here, rather than looked up again.
const framePathHolds = (path) => {
  let win = window;
  for (let i = path.length - 1; i >= 0; --i) {
    let owner = null;
    try {
      owner = win.frameElement;
      if (!owner || pick(query(path[i], owner.ownerDocument)) !== owner) return false;
    } catch {
      return false;
    }
    win = owner.ownerDocument.defaultView;
  }
  return !!win && win.top === win;
};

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
