// The source as bytes and as the text the editor shows. The pass reads bytes,
// and a file opened keeps its own: it is shown as UTF-8 when it is valid
// UTF-8, else each byte as its Windows-1252 character (a code page in which
// every byte is one character and back), and its line ends are kept as they
// were. Turning the text back into bytes gives the file's bytes unchanged.
'use strict';

export const kUtf8 = 'utf-8';
export const kCodePage = 'windows-1252';

// The code page's characters, by byte, and the bytes by character.
const codePageText = new TextDecoder(kCodePage).decode(Uint8Array.from({length: 256}, (_, i) => i));
const codePageBytes = new Map([...codePageText].map((c, i) => [c.charCodeAt(0), i]));

// How a source's line ends stand in the editor:
//   'lf'    every line end is "\n", and there is no carriage return;
//   'crlf'  every line end is "\r\n", and there is no other carriage return:
//           the editor's line break stands for "\r\n";
//   'raw'   anything else: the editor breaks lines at "\n" only, and shows
//           each carriage return as a character.
export function lineEndsOf(text) {
  let crs = 0;
  let crlfs = 0;
  let lfs = 0;
  for (let at = text.indexOf('\r'); at !== -1; at = text.indexOf('\r', at + 1)) {
    crs += 1;
    if (text.charCodeAt(at + 1) === 10) crlfs += 1;
  }
  if (crs === 0) return 'lf';
  for (let at = text.indexOf('\n'); at !== -1; at = text.indexOf('\n', at + 1)) lfs += 1;
  return crs === crlfs && crlfs === lfs ? 'crlf' : 'raw';
}

// The text of bytes read from a file: {text, encoding, lineEnds}.
export function textOfBytes(bytes) {
  let text;
  let encoding = kUtf8;
  try {
    // A byte order mark stays in the text, so that it goes back out.
    text = new TextDecoder(kUtf8, {fatal: true, ignoreBOM: true}).decode(bytes);
  } catch (e) {
    encoding = kCodePage;
    text = new TextDecoder(kCodePage).decode(bytes);
  }
  return {text, encoding, lineEnds: lineEndsOf(text)};
}

// The bytes of the text in the encoding: {bytes, lost}, lost counting the
// characters the code page has no byte for, each written as '?'.
export function bytesOfText(text, encoding) {
  if (encoding === kUtf8) return {bytes: new TextEncoder().encode(text), lost: 0};
  const bytes = new Uint8Array(text.length);
  let lost = 0;
  for (let i = 0; i < text.length; i++) {
    const byte = codePageBytes.get(text.charCodeAt(i));
    if (byte === undefined) {
      bytes[i] = 0x3f;
      lost += 1;
    } else {
      bytes[i] = byte;
    }
  }
  return {bytes, lost};
}

// base64url (RFC 4648, no padding) of bytes, and back.
export function base64url(bytes) {
  let binary = '';
  for (let i = 0; i < bytes.length; i += 0x8000) {
    binary += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
  }
  return btoa(binary).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
}

export function bytesOfBase64url(text) {
  const binary = atob(text.replace(/-/g, '+').replace(/_/g, '/'));
  return Uint8Array.from(binary, (c) => c.charCodeAt(0));
}
