// The list of drive C: (as the store holds it, in every tab), its
// downloads, the uploads into it, and the notice of a file the browser
// would not keep.
import { driveName } from './names.js';

// A download of bytes under a name; the URL lives until the next one.
let lastUrl = null;
export function offer(name, bytes) {
  if (lastUrl !== null) URL.revokeObjectURL(lastUrl);
  lastUrl = URL.createObjectURL(new Blob([bytes], { type: 'application/octet-stream' }));
  const link = document.createElement('a');
  link.href = lastUrl;
  link.download = name;
  link.click();
}

// Each row: the name, the size and a Download link whose bytes are read
// from the store when it is clicked. Only rows that changed are redrawn.
export function filesTable(body, store) {
  const rows = new Map(); // name -> { row, size }
  return (list) => {
    const wanted = new Set(list.map((file) => file.name));
    for (const [name, { row }] of rows) {
      if (!wanted.has(name)) {
        row.remove();
        rows.delete(name);
      }
    }
    let before = null;
    for (const { name, size } of [...list].reverse()) {
      let shown = rows.get(name);
      if (!shown) {
        const row = document.createElement('tr');
        row.insertCell().textContent = name;
        row.insertCell().className = 'size';
        const link = document.createElement('a');
        link.href = '#';
        link.textContent = 'Download';
        link.setAttribute('aria-label', `Download ${name}`);
        link.addEventListener('click', async (event) => {
          event.preventDefault();
          const bytes = await store.bytes(name);
          if (bytes !== null) offer(name, bytes);
        });
        row.insertCell().append(link);
        shown = { row, size: null };
        rows.set(name, shown);
      }
      if (shown.size !== size) {
        shown.row.cells[1].textContent = `${size} bytes`;
        shown.size = size;
      }
      if (shown.row.nextSibling !== before || shown.row.parentNode !== body) body.insertBefore(shown.row, before);
      before = shown.row;
    }
  };
}

// A file a program closed that the store refused: said, with its bytes
// offered for download (they are in no other place).
export function notKeptNotice(area) {
  return (name, bytes, error) => {
    const notice = document.createElement('p');
    notice.className = 'not-kept';
    notice.setAttribute('role', 'alert');
    const link = document.createElement('a');
    link.href = '#';
    link.textContent = `Download ${name} as the program wrote it`;
    link.addEventListener('click', (event) => {
      event.preventDefault();
      offer(name, bytes);
    });
    const dismiss = document.createElement('button');
    dismiss.type = 'button';
    dismiss.textContent = `Dismiss the notice about ${name}`;
    dismiss.addEventListener('click', () => notice.remove());
    notice.append(
      `${name} was not kept on drive C: (this browser refused to store it: ${error}). `,
      link,
      ' ',
      dismiss,
    );
    area.append(notice);
  };
}

// Uploaded files under the names the programs open. A name without one
// is refused; one that differs only in letter case from a file of C:
// replaces it only when the question is answered yes. What the store
// refuses is said and not listed. Gives the sentences for the status.
export async function uploadFiles(files, store, ask = (question) => window.confirm(question)) {
  const told = [];
  const kept = [];
  for (const file of files) {
    const shaped = driveName(file.name);
    if (shaped.refused) {
      told.push(`${file.name} was not uploaded: ${shaped.refused}.`);
      continue;
    }
    const { name } = shaped;
    const clash = store.list().find((other) => other.name.toUpperCase() === name.toUpperCase());
    if (clash && !(clash.name === name && file.name === name)) {
      const as = file.name === name ? '' : ` (kept as ${name}, the name the programs open)`;
      if (!ask(`Replace ${clash.name} on drive C: with ${file.name}${as}?`)) {
        told.push(`${file.name} was not uploaded: ${clash.name} stays.`);
        continue;
      }
    }
    try {
      await store.upload(name, new Uint8Array(await file.arrayBuffer()), clash ? clash.name : null);
      kept.push(name);
    } catch (error) {
      told.push(`${file.name} could not be stored in this browser (${error}): it is not on C:.`);
    }
  }
  if (kept.length > 0) told.unshift(`Uploaded ${kept.join(', ')} into C:.`);
  return told.join(' ');
}
