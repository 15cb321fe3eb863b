// Resizable panes: a separator between two panes that the pointer drags or
// the arrow keys move; a double click gives the panes their first sizes. The
// size is a CSS property in px on the element whose grid it sizes, so that
// the layout stays in the style sheet.
'use strict';

const kKeyStep = 24;

// handle: the separator. box: the element that holds the property. size:
// {axis: 'x' or 'y', the pointer's move that sizes it; grows: 1 when a move
//  right or down makes it larger, -1 when one left or up does; measure():
//  the size it has now; limits(): [min, max]; more: the key that makes it
//  larger, less: the one that makes it smaller}.
// changed(px or null) is told each new size (null: the first one again).
export function attachSplitter(handle, box, property, size, changed) {
  function current() {
    const value = parseFloat(getComputedStyle(box).getPropertyValue(property));
    return Number.isFinite(value) ? value : null;
  }

  // The separator tells assistive technology the size it stands for and
  // its bounds, whatever set them: a move, a restore or the window.
  function tell() {
    const [min, max] = size.limits();
    handle.setAttribute('aria-valuenow', String(Math.round(size.measure())));
    handle.setAttribute('aria-valuemin', String(Math.round(min)));
    handle.setAttribute('aria-valuemax', String(Math.round(Math.max(min, max))));
  }
  new ResizeObserver(tell).observe(box);

  function set(px) {
    if (px === null) {
      box.style.removeProperty(property);
    } else {
      const [min, max] = size.limits();
      px = Math.round(Math.max(min, Math.min(max, px)));
      box.style.setProperty(property, px + 'px');
    }
    tell();
    changed(px);
  }

  handle.addEventListener('pointerdown', (e) => {
    if (e.button !== 0) return;
    e.preventDefault();
    handle.setPointerCapture(e.pointerId);
    handle.classList.add('dragging');
    const coordinate = (p) => (size.axis === 'x' ? p.clientX : p.clientY);
    const from = coordinate(e);
    const start = size.measure();
    const move = (m) => set(start + size.grows * (coordinate(m) - from));
    const end = () => {
      handle.classList.remove('dragging');
      handle.removeEventListener('pointermove', move);
      handle.removeEventListener('pointerup', end);
      handle.removeEventListener('pointercancel', end);
    };
    handle.addEventListener('pointermove', move);
    handle.addEventListener('pointerup', end);
    handle.addEventListener('pointercancel', end);
  });
  handle.addEventListener('keydown', (e) => {
    if (e.key !== size.more && e.key !== size.less) return;
    e.preventDefault();
    const now = box.style.getPropertyValue(property) ? current() : size.measure();
    set(now + (e.key === size.more ? kKeyStep : -kKeyStep));
  });
  handle.addEventListener('dblclick', () => set(null));

  return {
    // A size kept from an earlier visit.
    restore(px) {
      if (typeof px === 'number' && Number.isFinite(px)) set(px);
    },
  };
}
