// The 80 x 25 screen at the size it has room for, whole: at most the
// font size it was made with, smaller on a narrow window or a phone.
export function fitScreen(term, area) {
  const largest = term.options.fontSize;
  // Screen width per pixel of font size, the largest seen: the text's
  // width is not quite proportional to its size, and this way a size
  // found too wide is never tried again.
  let perPixel = 0;
  const fit = () => {
    const style = getComputedStyle(area);
    const room = area.clientWidth - parseFloat(style.paddingLeft) - parseFloat(style.paddingRight) - 20;
    const size = term.options.fontSize;
    perPixel = Math.max(perPixel, term.element.getBoundingClientRect().width / size);
    if (perPixel === 0 || room <= 0) return;
    const fitting = Math.min(largest, Math.floor((room / perPixel) * 4) / 4);
    if (fitting !== size) term.options.fontSize = fitting;
  };
  const watch = new ResizeObserver(fit);
  watch.observe(area);
  watch.observe(term.element);
}
