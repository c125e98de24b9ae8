// "Reduce motion" as the system asks for it: `changed(reduce)` at once and
// at each change of the setting.
export function watchMotion(changed) {
  const query = window.matchMedia('(prefers-reduced-motion: reduce)');
  changed(query.matches);
  query.addEventListener('change', () => changed(query.matches));
}
