// The visible text of a document outside the form around an element (or
// outside the element when it has no form). Read as it is shown, text node by
// text node: what a page says beside its form, whatever the caller makes of it.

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
