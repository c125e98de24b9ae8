// Text that arrives as input events with no key behind it (dictation, a
// soft keyboard's word, a paste by an assistive tool). xterm.js passes
// such text on itself only outside screen-reader mode; in that mode it
// lets typed characters into its textarea for the screen reader. Text
// that comes while a key is down is that key's, which xterm.js has sent
// already (from the key, or from the textarea's change for the soft
// keyboards' keydown 229): only text with no key down is the program's here.
export function textFromInputEvents(term, type) {
  let keyDown = false;
  // On the document, ahead of xterm.js's own: a key may end a program and
  // move the focus before its keyup, which then goes elsewhere.
  document.addEventListener('keydown', () => (keyDown = true), { capture: true });
  document.addEventListener('keyup', () => (keyDown = false), { capture: true });
  window.addEventListener('blur', () => (keyDown = false));
  term.textarea.addEventListener('input', (event) => {
    if (!term.options.screenReaderMode || keyDown) return;
    if (event.inputType === 'insertText' && event.data) type(event.data);
  });
}
