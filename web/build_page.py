#!/usr/bin/python3
"""Assembles the page from the program's link (siftsort.js, siftsort.wasm),
web/page.html, page.css and page.js, and a subset of the screen font:
OUT/siftsort.html, one file with the .wasm and the font inlined, which
works from file://, and OUT/site/ for a static host (index.html, the
same page, with the font's licence and the service worker that keeps the
page for offline use beside it). Beside each page goes siftsort-tool.js:
the tool's commands built for WebAssembly, with the Web Worker that runs
them, which the page loads after its first frame."""
import argparse
import base64
import gzip
import hashlib
import html
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)


def cp437_code_points():
    """Every glyph code page 437 shows, from the program's own table."""
    source = open(os.path.join(ROOT, 'platform', 'cp437.cpp'), encoding='utf-8').read()
    table = source.split('cp437_glyph[256] = {', 1)[1].split('};', 1)[0]
    points = sorted({int(x, 16) for x in re.findall(r'0x([0-9A-Fa-f]{4})', table)})
    if len(points) < 200:
        sys.exit('build_page.py: the code page 437 table was not found in platform/cp437.cpp')
    return points


def check_cells(font):
    """The page writes each row as plain text, which keeps to the grid
    only if every glyph the screens use is in the font with one advance."""
    from fontTools.ttLib import TTFont
    face = TTFont(font)
    cmap = face.getBestCmap()
    missing = ['U+%04X' % p for p in cp437_code_points() if p not in cmap]
    if missing:
        sys.exit('build_page.py: %s lacks %s' % (font, ' '.join(missing)))
    advances = {face['hmtx'][cmap[p]][0] for p in cp437_code_points()}
    if len(advances) != 1:
        sys.exit('build_page.py: the glyphs of %s are not all one width: %s' % (font, sorted(advances)))


def subset_font(font):
    with tempfile.TemporaryDirectory() as tmp:
        out = os.path.join(tmp, 'screen.woff')
        unicodes = ','.join('U+%04X' % p for p in cp437_code_points())
        subprocess.run(['pyftsubset', font, '--unicodes=' + unicodes, '--flavor=woff',
                        '--layout-features=', '--no-hinting', '--desubroutinize', '--drop-tables+=FFTM',
                        '--name-IDs=0,1,2,3,4,5,6,13,14', '--output-file=' + out], check=True)
        return open(out, 'rb').read()


def font_licence():
    """The font's licence as packaging/copyright gives it, for the page."""
    text = open(os.path.join(ROOT, 'packaging', 'copyright'), encoding='utf-8').read()
    stanza = text.split('License: bitstream-vera', 1)
    if len(stanza) < 2:
        sys.exit('build_page.py: packaging/copyright names no licence for the font')
    lines = [line[1:] if line.startswith(' ') else line for line in stanza[1].strip('\n').split('\n')]
    body = '\n'.join('' if line == '.' else line for line in lines)
    return html.escape('Copyright (c) 2003 by Bitstream, Inc. All Rights Reserved. Bitstream Vera is a trademark '
                       'of Bitstream, Inc. DejaVu changes are in public domain.\n\n' + body)


def quicker_loader(loader):
    """The loader as emscripten wrote it, but for one line: its file
    error's prototype made with new Error, whose stack trace costs the
    first frame a second parse of the whole script (some 4 ms); made from
    Error.prototype it is the same error without that stack."""
    slow = 'FS.ErrnoError.prototype=new Error;'
    if loader.count(slow) != 1:
        return loader  # another emscripten: left as it is
    return loader.replace(slow, 'FS.ErrnoError.prototype=Object.create(Error.prototype);')


def fill(template, values):
    # One pass, so that nothing a value holds is taken for a placeholder.
    return re.sub(r'@(%s)@' % '|'.join(values), lambda m: values[m.group(1)], template)


def service_worker(page, kept):
    """The site's service worker, its cache named after the page's bytes
    so that a new build replaces what an older one kept."""
    template = open(os.path.join(HERE, 'service_worker.js'), encoding='utf-8').read()
    return fill(template, {
        'CACHE': hashlib.sha256(page.encode('utf-8')).hexdigest()[:16],
        'KEPT': json.dumps(['./'] + kept),
    })


def tool_script(tool_js):
    """siftsort-tool.js: the worker's script (the tool's loader and
    web/tool_worker.js) and the tool's .wasm in base64, as one classic
    script, which a page opened from file:// may load where it may fetch
    nothing. The .wasm is gzipped, for the browser's DecompressionStream."""
    loader = open(tool_js, encoding='utf-8').read()
    worker = open(os.path.join(HERE, 'tool_worker.js'), encoding='utf-8').read()
    # Gzipped first: base64 hides the .wasm's repeats from a server's gzip.
    wasm = base64.b64encode(gzip.compress(open(os.path.splitext(tool_js)[0] + '.wasm', 'rb').read(), 9, mtime=0))
    wasm = wasm.decode('ascii')
    return ('// siftsort-tool for the page of Sift & Sort: see web/panel.js.\n'
            'window.siftsortTool = {\n  worker: %s,\n  wasm: "%s"\n};\n' % (json.dumps(loader + '\n' + worker), wasm))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--font', required=True)
    parser.add_argument('--js', required=True, help="the link's siftsort.js; siftsort.wasm beside it")
    parser.add_argument('--tool-js', required=True, help="the tool module's link (.js); its .wasm beside it")
    parser.add_argument('--version', required=True)
    parser.add_argument('--out', required=True)
    args = parser.parse_args()

    wasm_path = os.path.splitext(args.js)[0] + '.wasm'
    loader = quicker_loader(open(args.js, encoding='utf-8').read())
    # access.js and page_store.js first: page.js reaches them as it starts,
    # and panel.js reaches page.js.
    scripts = [(name, open(os.path.join(HERE, name), encoding='utf-8').read())
               for name in ('access.js', 'page_store.js', 'page.js', 'panel.js')]
    template = open(os.path.join(HERE, 'page.html'), encoding='utf-8').read()
    css = open(os.path.join(HERE, 'page.css'), encoding='utf-8').read()
    check_cells(args.font)
    font = base64.b64encode(subset_font(args.font)).decode('ascii')
    wasm = base64.b64encode(open(wasm_path, 'rb').read()).decode('ascii')

    # The loader may hold "</script>" nowhere; the page's code neither.
    for name, text in [('siftsort.js', loader)] + scripts:
        if '</script' in text.lower():
            sys.exit('build_page.py: %s holds </script>' % name)
    values = {
        'FONT': '<script type="application/octet-stream" id="siftsort-font">%s</script>' % font,
        'CSS': css,
        'VERSION': args.version,
        'FONT_LICENCE': font_licence(),
        'WASM': '<script type="application/octet-stream" id="siftsort-wasm">%s</script>' % wasm,
        'JS': '\n'.join([loader] + [text for _, text in scripts]),
    }
    # Only the hosted copy registers a service worker: a file:// page has none.
    page = fill(template, dict(values, OFFLINE=''))
    os.makedirs(args.out, exist_ok=True)
    with open(os.path.join(args.out, 'siftsort.html'), 'w', encoding='utf-8') as f:
        f.write(page)
    tool = tool_script(args.tool_js)
    with open(os.path.join(args.out, 'siftsort-tool.js'), 'w', encoding='utf-8') as f:
        f.write(tool)
    site = os.path.join(args.out, 'site')
    os.makedirs(site, exist_ok=True)
    hosted = fill(template, dict(values, OFFLINE='service_worker.js'))
    with open(os.path.join(site, 'index.html'), 'w', encoding='utf-8') as f:
        f.write(hosted)
    with open(os.path.join(site, 'siftsort-tool.js'), 'w', encoding='utf-8') as f:
        f.write(tool)
    kept = ['index.html', 'siftsort-tool.js']
    licence = '/usr/share/doc/fonts-dejavu-core/copyright'
    if os.path.exists(licence):
        shutil.copy(licence, os.path.join(site, 'FONT-LICENSE.txt'))
        kept.append('FONT-LICENSE.txt')
    with open(os.path.join(site, 'service_worker.js'), 'w', encoding='utf-8') as f:
        f.write(service_worker(hosted, kept))


if __name__ == '__main__':
    main()
