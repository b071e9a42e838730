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
