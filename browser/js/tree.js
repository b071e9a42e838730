// The elements under a root and their order.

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
