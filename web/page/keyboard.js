// The keyboard around the screen. Tab inside the screen is the program's
// key; Ctrl-M (as code editors have it) switches Tab to moving the focus
// to the next control and back, and while no program runs Tab always moves
// it. Ctrl-M is otherwise Enter's own code, which Enter sends anyway.
export function tabKeys(term, { running, shown }) {
  let tabLeaves = false;
  const show = () => {
    shown.textContent = tabLeaves
      ? 'Tab moves to the next control; Ctrl-M gives Tab back to the program.'
      : "Tab is the program's key; Ctrl-M makes Tab move to the next control.";
  };
  term.attachCustomKeyEventHandler((event) => {
    const plain = !event.ctrlKey && !event.altKey && !event.metaKey;
    // Returned false, the key is the browser's: Tab moves the focus.
    if (event.key === 'Tab' && plain) return !(tabLeaves || !running());
    if (event.key.toLowerCase() === 'm' && event.ctrlKey && !event.altKey && !event.metaKey && !event.shiftKey) {
      if (event.type === 'keydown') {
        tabLeaves = !tabLeaves;
        show();
      }
      event.preventDefault();
      return false;
    }
    return true;
  });
  show();
  return { tabLeaves: () => tabLeaves };
}
