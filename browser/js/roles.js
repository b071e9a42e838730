// Roles and accessible names, as get_by_role compares them.

const BUTTON_INPUTS = new Set(['button', 'submit', 'reset', 'image']);

const roleOf = (el) => {
  // Most elements have no role attribute: a long list is scanned fast.
  const attribute = el.getAttribute('role');
  const explicit = attribute ? attribute.trim().split(/\s+/)[0].toLowerCase() : '';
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

const hiddenForRoles = (el) => {
  for (let e = el; e; e = e.parentElement) {
    if (e.getAttribute('aria-hidden') === 'true') return true;
  }
  const style = el.ownerDocument.defaultView.getComputedStyle(el);
  if (style.visibility !== 'visible') return true;
  return el.checkVisibility ? !el.checkVisibility() : el.getClientRects().length === 0;
};
