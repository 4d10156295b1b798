// What the page does for people who use it without sight, without a mouse
// or in colours of their own: the program's spoken line in a polite live
// region, a key that takes the focus out of the screen to the page's
// controls and back, and a high-contrast look beside the PC's colours.
// page.js calls window.siftsortAccess.
(function () {
  'use strict';

  const LOOK_KEY = 'siftsort.look';

  // The PC's eight backgrounds as the high-contrast look draws them: each
  // distinct from the others, so that a bar that flips a background still
  // shows, and each with black or white text at 7 : 1 or more.
  const HIGH_BACKGROUNDS = [0x000000, 0x0000B0, 0x005A00, 0x00E0E0, 0xA00000, 0x800080, 0xE0C000, 0xFFFFFF];
  const PC_RGB = [0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF];
  // Blue, green, cyan, red, magenta, brown, light and dark: text the PC
  // tells apart by its colour alone (a menu's hot letters, a sign).
  const CHROMATIC = new Set([1, 2, 3, 4, 5, 6, 9, 10, 11, 12, 13, 14]);

  function luminance(rgb) {
    const channel = (c) => {
      const s = c / 255;
      return s <= 0.03928 ? s / 12.92 : Math.pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel((rgb >> 16) & 255) + 0.7152 * channel((rgb >> 8) & 255) + 0.0722 * channel(rgb & 255);
  }

  function contrast(a, b) {
    const [x, y] = [luminance(a), luminance(b)].sort((p, q) => q - p);
    return (x + 0.05) / (y + 0.05);
  }

  // The PC colour number nearest an RGB value; the backend's looks are
  // made of the PC's own colours, so this finds the one it used.
  function pcColour(rgb) {
    let best = 0;
    let bestDistance = Infinity;
    PC_RGB.forEach((pc, n) => {
      const d = Math.abs(((pc >> 16) & 255) - ((rgb >> 16) & 255)) + Math.abs(((pc >> 8) & 255) - ((rgb >> 8) & 255)) +
        Math.abs((pc & 255) - (rgb & 255));
      if (d < bestDistance) {
        best = n;
        bestDistance = d;
      }
    });
    return best;
  }

  // The looks (foreground, background, flags for each attribute byte) in
  // the high-contrast colours: the background's stand-in, black or white
  // text on it, whichever is clearer, and an underline where the PC told
  // the text apart by its colour. Text drawn in its own background's
  // colour stays hidden.
  function highContrastLooks(looks) {
    const UNDERLINE = 4;
    const out = new Uint32Array(looks.length);
    for (let a = 0; a < looks.length / 3; ++a) {
      const fg = pcColour(looks[3 * a]);
      const bgNumber = pcColour(looks[3 * a + 1]);
      const bg = HIGH_BACKGROUNDS[bgNumber & 7];
      const text = contrast(0xFFFFFF, bg) >= contrast(0x000000, bg) ? 0xFFFFFF : 0x000000;
      out[3 * a] = fg === bgNumber ? bg : text;
      out[3 * a + 1] = bg;
      out[3 * a + 2] = looks[3 * a + 2] | (CHROMATIC.has(fg) && fg !== bgNumber ? UNDERLINE : 0);
    }
    return out;
  }

  const $ = (id) => document.getElementById(id);
  let lastLine = null;
  let onLook = () => {};

  function storedLook() {
    try {
      return localStorage.getItem(LOOK_KEY) === 'high';
    } catch (e) {
      return false;
    }
  }

  // One announcement per change: the live region's text is set only
  // when the line differs from what it says already.
  function say(text) {
    if (text === lastLine) return;
    lastLine = text;
    $('spoken').textContent = text;
  }

  // Alt-O: from the screen to the first of the page's controls, and from
  // anywhere else back to the screen. The program never sees an Alt chord.
  function focusKey(event) {
    if (!event.altKey || event.ctrlKey || event.metaKey || event.code !== 'KeyO') return;
    event.preventDefault();
    event.stopImmediatePropagation();
    const typing = $('typing');
    if (document.activeElement === typing) document.querySelector('#keybar button').focus();
    else typing.focus({ preventScroll: false });
  }
  document.addEventListener('keydown', focusKey, true);

  function highContrast() {
    return $('high-contrast').checked;
  }

  $('high-contrast').checked = storedLook();
  document.body.classList.toggle('high-contrast', highContrast());
  $('high-contrast').addEventListener('change', () => {
    try {
      localStorage.setItem(LOOK_KEY, highContrast() ? 'high' : 'pc');
    } catch (e) {
      // the choice lasts the visit
    }
    document.body.classList.toggle('high-contrast', highContrast());
    onLook();
  });

  window.siftsortAccess = {
    say,
    highContrast,
    highContrastLooks,
    contrast,
    // page.js redraws its looks when the choice changes.
    whenLookChanges(then) {
      onLook = then;
    },
    // A new start says its first line even if the last run ended on it.
    forget() {
      lastLine = null;
    },
  };
})();
