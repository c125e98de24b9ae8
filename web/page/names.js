// The name an uploaded file is kept under on drive C:: the name a program
// opens when that name is typed (the name rules of the kit's files: a to z
// upper-cased, eight characters and an extension of three, no forbidden
// character), in the PC's character set (code page 437). A name that no
// typed name can open is refused, with the reason.

// Code page 437 from 128 to 255, as the programs show and name files.
const UPPER_HALF =
  'ÇüéâäàåçêëèïîìÄÅÉæÆôöòûùÿÖÜ¢£¥₧ƒáíóúñÑªº¿⌐¬½¼¡«»░▒▓│┤╡╢╖╕╣║╗╝╜╛┐' +
  '└┴┬├─┼╞╟╚╔╩╦╠═╬╧╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀αßΓπΣσµτΦΘΩδ∞φε∩≡±≥≤⌠⌡÷≈°∙·√ⁿ²■\u00a0';
const FORBIDDEN = '"+,:;<=>[]|*?';
const NAME_PART = 8;
const EXTENSION = 3;

const inCodePage = (character) => character.codePointAt(0) < 128 || UPPER_HALF.includes(character);

// { name } or { refused: why }.
export function driveName(given) {
  const base = String(given).split(/[\\/]/).pop().normalize('NFC');
  if (base === '' || base === '.' || base === '..') return { refused: 'it has no file name' };
  if (base.startsWith('.')) return { refused: 'a name cannot begin with a point' };
  let name = '';
  let length = 0;
  let extension = -1; // characters of the extension so far, -1 before it
  for (const character of base) {
    if (!inCodePage(character)) {
      return { refused: `"${character}" has no form in the PC's character set (code page 437)` };
    }
    if (character.codePointAt(0) < 32 || FORBIDDEN.includes(character)) {
      return { refused: `a name cannot hold "${character}"` };
    }
    if (character === '.') {
      if (extension >= 0) {
        return {
          refused:
            length > NAME_PART
              ? `its name part is longer than ${NAME_PART} characters, so the point after them is a second one`
              : 'a name holds one point',
        };
      }
      extension = 0;
      name += '.';
      continue;
    }
    if (extension < 0 && length === NAME_PART) {
      // A ninth character begins the extension.
      name += '.';
      extension = 0;
    }
    if (extension >= EXTENSION) {
      length++;
      continue; // further extension characters are dropped
    }
    if (extension >= 0) extension++;
    length++;
    name += character >= 'a' && character <= 'z' ? character.toUpperCase() : character;
  }
  return { name };
}
