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
