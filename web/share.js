// A share link: the source's bytes, compressed (raw DEFLATE) and in
// base64url, in the page's URL fragment with its name and the Warnings
// choice, so that opening the link loads the same run. Nothing is sent
// anywhere: the fragment never leaves the browser.
//
//   #name=NAME&warnings=0&z=DATA    DATA: the bytes compressed
//   #name=NAME&b=DATA               DATA: the bytes as they are, where the
//                                   browser cannot compress
'use strict';

import {base64url, bytesOfBase64url} from './source_text.js';

// Longer links are refused: browsers and the places links are pasted cut
// them.
export const kLinkLimit = 2000000;

function canCompress() {
  try {
    return typeof CompressionStream === 'function' && new CompressionStream('deflate-raw') !== null;
  } catch (e) {
    return false;
  }
}

async function through(bytes, transform) {
  const stream = new Blob([bytes]).stream().pipeThrough(transform);
  return new Uint8Array(await new Response(stream).arrayBuffer());
}

// The fragment (with its '#') for the source.
export async function fragmentOf({bytes, name, warnings}) {
  const fields = new URLSearchParams();
  fields.set('name', name);
  if (!warnings) fields.set('warnings', '0');
  if (canCompress()) {
    fields.set('z', base64url(await through(bytes, new CompressionStream('deflate-raw'))));
  } else {
    fields.set('b', base64url(bytes));
  }
  return '#' + fields.toString();
}

// The source a fragment holds, {bytes, name, warnings}, or null when it
// holds none (or one that cannot be read).
export async function sourceOfFragment(hash) {
  const fields = new URLSearchParams(hash.replace(/^#/, ''));
  try {
    let bytes;
    if (fields.has('z')) {
      bytes = await through(bytesOfBase64url(fields.get('z')), new DecompressionStream('deflate-raw'));
    } else if (fields.has('b')) {
      bytes = bytesOfBase64url(fields.get('b'));
    } else {
      return null;
    }
    return {bytes, name: fields.get('name') || 'shared.asm', warnings: fields.get('warnings') !== '0'};
  } catch (e) {
    return null;
  }
}
