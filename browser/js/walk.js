// An element's text, built by one walk for every reader of it: get_by_text
// and has_text, the rows' snapshots, error messages and (with images' alt
// texts) accessible names. Two walks could come to disagree on what a row
// holds and what a lookup by its text finds.

const SKIPPED_TEXT = new Set(['script', 'style', 'noscript', 'template', 'head', 'title']);

const TEXT_VALUE_INPUTS = new Set(['button', 'submit', 'reset']);

const ELEMENT_NODE = Node.ELEMENT_NODE;
const TEXT_NODE = Node.TEXT_NODE;
const CDATA_NODE = Node.CDATA_SECTION_NODE;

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

// A button input's text is its value; other inputs have none.
const valueText = (input) => (TEXT_VALUE_INPUTS.has(inputType(input)) ? input.value : '');

// Text as a reader sees it in the markup: text nodes (CDATA sections too,
// which only XML documents hold) and button inputs' values, with images'
// alt texts when `withAlt`; never script or style content. A <br> and the
// edges of blocks separate words; an open shadow root's text belongs to its
// host. With `texts` (a Map), every element under `el` gets its own text
// there too, from the same walk: a long list is read once, not once per
// ancestor. Text is appended to one string as the walk goes; only an
// element whose own text is kept starts a string of its own. An element
// with no element inside it (most cells) is read by the browser in one
// call, as its textContent, which holds the same: each node that our world
// touches itself costs it a look-up in a table of its own, which the page's
// own script does not pay.
const walkText = (el, withAlt, texts) => {
  let out = '';
  const walk = (node) => {
    for (let c = node.firstChild; c; c = c.nextSibling) {
      const type = c.nodeType;
      if (type === TEXT_NODE || type === CDATA_NODE) {
        out += c.data;
        continue;
      }
      if (type !== ELEMENT_NODE || SKIPPED_TEXT.has(c.localName)) continue;
      const tag = c.localName;
      if (tag === 'br') {
        out += '\n';
        if (texts) texts.set(c, '');
      } else if (withAlt && (tag === 'img' || (tag === 'input' && inputType(c) === 'image'))) {
        out += ' ' + (c.getAttribute('alt') || '') + ' ';
      } else if (tag === 'input') {
        const value = valueText(c);
        out += value;
        if (texts) texts.set(c, value);
      } else {
        const block = BLOCKS.has(tag);
        const leaf = c.childElementCount === 0 && !c.shadowRoot;
        if (texts) {
          const before = out;
          out = '';
          if (leaf) out = c.textContent;
          else walk(c);
          texts.set(c, out);
          out = before + (block ? '\n' + out + '\n' : out);
        } else {
          if (block) out += '\n';
          if (leaf) out += c.textContent;
          else walk(c);
          if (block) out += '\n';
        }
      }
    }
    if (node.shadowRoot) walk(node.shadowRoot);
  };
  walk(el);
  return out;
};

const elementText = (el) => (el.localName === 'input' ? valueText(el) : walkText(el, false, null));

// Content text for accessible names: text plus images' alt texts.
const contentText = (el) => walkText(el, true, null);

// The text of every element under `root`, as elementText() gives it.
const textsUnder = (root) => {
  const texts = new Map();
  walkText(root, false, texts);
  return texts;
};
