// Offline: the service worker (sw.js) keeps every file of this build. A
// newer build found at a visit takes over and the page reloads into it,
// but only while no program runs (`idle`) and no other page of the site is
// open; otherwise the next visit gets it.
export function keepOffline(idle) {
  if (!('serviceWorker' in navigator) || !window.isSecureContext) return;
  let asked = false;
  navigator.serviceWorker.addEventListener('controllerchange', () => {
    if (asked && idle()) location.reload();
  });
  // The new build's answer: it takes over now, or once this is the only page.
  navigator.serviceWorker.addEventListener('message', (event) => {
    document.documentElement.dataset.newBuild = event.data;
  });
  const offer = (worker) => {
    if (!worker || !navigator.serviceWorker.controller) return; // the first visit: nothing older
    const ask = () => {
      if (worker.state !== 'installed' || !idle()) return;
      asked = true;
      worker.postMessage('take over');
    };
    if (worker.state === 'installed') ask();
    else worker.addEventListener('statechange', ask);
  };
  navigator.serviceWorker
    .register('sw.js')
    .then((registration) => {
      offer(registration.waiting ?? registration.installing);
      registration.addEventListener('updatefound', () => offer(registration.installing));
    })
    .catch((error) => console.warn(`No offline copy: ${error}`));
}
