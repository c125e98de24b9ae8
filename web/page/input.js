// Text that arrives as input events with no key behind it (dictation, a
// soft keyboard's word, a paste by an assistive tool). xterm.js passes
// such text on itself only outside screen-reader mode; in that mode it
// lets the characters of typed keys into its textarea for the screen
// reader, so a text is the program's here only if no key press brought it.
export function textFromInputEvents(term, type) {
  let keyed = false;
  term.textarea.addEventListener('keypress', () => (keyed = true), { capture: true });
  term.textarea.addEventListener('input', (event) => {
    const fromKey = keyed;
    keyed = false;
    if (!term.options.screenReaderMode || fromKey) return;
    if (event.inputType === 'insertText' && event.data) type(event.data);
  });
}
