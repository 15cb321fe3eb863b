// Where each line of aa.yy came from, and which lines of aa.yy each source
// line gave, read from what a run hands over (see playground_bindings.cc):
// origins, the pass's source line of each line the pane shows; chains, the
// calls a replayed line came through and the body nodes of each; lineStarts,
// where the pass's lines stand in the editor. Nothing here guesses what the
// pass did.
'use strict';

export function originIndex(result) {
  const origins = result.origins;
  const starts = result.lineStarts;
  const passLines = starts.length - 1;
  // The first and last line of aa.yy (from 0) that each source line gave:
  // they follow each other, since the pass writes a line's output while it
  // handles that line.
  const first = new Int32Array(passLines + 2).fill(-1);
  const last = new Int32Array(passLines + 2).fill(-1);
  for (let k = 0; k < origins.length; k++) {
    const line = origins[k];
    if (line < 1 || line > passLines) continue;
    if (first[line] < 0) first[line] = k;
    last[line] = k;
  }
  const chains = result.chains;

  // The pass's line that holds the editor's position: the last one that
  // starts at or before it.
  function passLineAt(pos) {
    let low = 1;
    let high = passLines;
    if (high < 1) return 0;
    while (low < high) {
      const mid = (low + high + 1) >> 1;
      if (starts[mid - 1] <= pos) {
        low = mid;
      } else {
        high = mid - 1;
      }
    }
    return low;
  }

  return {
    // Lines of aa.yy that have an origin (those the pane shows).
    count: origins.length,
    // The pass's source line of aa.yy's line k (from 0), or 0.
    sourceLine: (k) => (k >= 0 && k < origins.length ? origins[k] : 0),
    // The body lines aa.yy's line k came through, the outermost call's first:
    // [{macro, bodyLine, line}], bodyLine counted from 1 in the macro's body
    // and line being that body line's source line. From the innermost call
    // out, each call was made from its caller's node.
    chain(k) {
      if (!chains || k < 0 || k >= chains.frames.length) return [];
      const levels = [];
      let node = chains.nodes[k];
      for (let f = chains.frames[k]; f >= 0 && node > 0; f = chains.parent[f]) {
        const macro = chains.macro[f];
        levels.push({macro: chains.macroNames[macro], bodyLine: node - chains.macroFirst[macro] + 1,
                     line: chains.nodeLines[node]});
        node = chains.callNode[f];
      }
      return levels.reverse();
    },
    passLineAt,
    // The lines of aa.yy (from 0) that the pass's lines from..to gave, as
    // [first, last], or null for none.
    outputsOf(from, to) {
      let a = -1;
      let b = -1;
      for (let line = Math.max(from, 1); line <= Math.min(to, passLines); line++) {
        if (first[line] < 0) continue;
        if (a < 0) a = first[line];
        b = last[line];
      }
      return a < 0 ? null : [a, b];
    },
  };
}
