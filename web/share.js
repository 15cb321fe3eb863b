// A share link: the source's bytes, compressed (raw DEFLATE) and in
// base64url, in the page's URL fragment with its name, the Warnings choice
// and, for a link to a step, the Step mode's step, so that opening the link
// loads the same run where it was. Nothing is sent anywhere: the fragment
// never leaves the browser.
//
//   #name=NAME&warnings=0&step=K&z=DATA    DATA: the bytes compressed; K: the
//                                          step shown (from 1), in the Step mode
//   #name=NAME&b=DATA                      DATA: the bytes as they are, where
//                                          the browser cannot compress
'use strict';

import {base64url, bytesOfBase64url} from './source_text.js';

// Longer links are not offered: Chromium refuses a URL past 2,097,152
// characters (measured: the page does not open), and Firefox's address bar
// shows no more than 65,536, so a link past that cannot be pasted there
// whole; places links are pasted into often cut them sooner.
export const kLinkLimit = 65536;

// A link's source is never inflated past this: DEFLATE packs up to about
// 1,000 bytes in one, so a short link could otherwise ask for gigabytes.
export const kSharedBytesLimit = 8 << 20;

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

// The bytes inflated, read a piece at a time and given up past limit: null
// then.
async function inflated(bytes, limit) {
  const reader = new Blob([bytes]).stream().pipeThrough(new DecompressionStream('deflate-raw'))
      .getReader();
  const parts = [];
  let size = 0;
  for (;;) {
    const {done, value} = await reader.read();
    if (done) break;
    size += value.length;
    if (size > limit) {
      await reader.cancel();
      return null;
    }
    parts.push(value);
  }
  const all = new Uint8Array(size);
  let at = 0;
  for (const part of parts) {
    all.set(part, at);
    at += part.length;
  }
  return all;
}

// The fragment (with its '#') for the source; step: the step shown (from
// 0), or -1 outside the Step mode.
export async function fragmentOf({bytes, name, warnings, step = -1}) {
  const fields = new URLSearchParams();
  fields.set('name', name);
  if (!warnings) fields.set('warnings', '0');
  if (step >= 0) fields.set('step', String(step + 1));
  if (canCompress()) {
    fields.set('z', base64url(await through(bytes, new CompressionStream('deflate-raw'))));
  } else {
    fields.set('b', base64url(bytes));
  }
  return '#' + fields.toString();
}

// The source a fragment holds, {bytes, name, warnings, step} (step from 0,
// -1 for none), {tooLarge: true} for one that would inflate past
// kSharedBytesLimit, or null when it holds none (or one that cannot be
// read).
export async function sourceOfFragment(hash) {
  const fields = new URLSearchParams(hash.replace(/^#/, ''));
  try {
    let bytes;
    if (fields.has('z')) {
      bytes = await inflated(bytesOfBase64url(fields.get('z')), kSharedBytesLimit);
      if (bytes === null) return {tooLarge: true};
    } else if (fields.has('b')) {
      bytes = bytesOfBase64url(fields.get('b'));
      if (bytes.length > kSharedBytesLimit) return {tooLarge: true};
    } else {
      return null;
    }
    const step = Number(fields.get('step'));
    return {bytes, name: fields.get('name') || 'shared.asm', warnings: fields.get('warnings') !== '0',
            step: Number.isInteger(step) && step >= 1 ? step - 1 : -1};
  } catch (e) {
    return null;
  }
}
