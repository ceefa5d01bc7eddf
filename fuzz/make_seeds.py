#!/usr/bin/python3
"""Writes the fuzz targets' seed folders: the test data that each reader reads, plus the hostile
inputs the readers must survive (icon files that decode to gigabytes, deeply nested property
lists, an SVG embedding a picture of 30,000 pixels a side, file references of odd lengths).

    fuzz/make_seeds.py OUT_DIR     then e.g. build/fuzz/fuzz/ico_fuzz OUT_DIR/ico
"""
import base64
import pathlib
import shutil
import struct
import sys
import zlib

ROOT = pathlib.Path(__file__).resolve().parent.parent


def chunk(kind, data):
    return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data))


def black_png(width, height):
    """A valid 1-bit grey PNG: about a kilobyte per million pixels."""
    row = b'\0' * (1 + (width + 7) // 8)
    z = zlib.compressobj(9)
    data = b''.join(z.compress(row) for _ in range(height)) + z.flush()
    return (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', width, height, 1, 0, 0, 0, 0))
            + chunk(b'IDAT', data) + chunk(b'IEND', b''))


def ico_sharing(count, image):
    offset = 6 + 16 * count
    entry = struct.pack('<BBBBHHII', 0, 0, 0, 0, 1, 32, len(image), offset)
    return struct.pack('<HHH', 0, 1, count) + entry * count + image


def icns(chunks):
    body = b''.join(kind + struct.pack('>I', len(data) + 8) + data for kind, data in chunks)
    return b'icns' + struct.pack('>I', len(body) + 8) + body


def copy_files(folder, sources):
    for source in sources:
        for path in sorted(source.rglob('*') if source.is_dir() else [source]):
            if path.is_file() and path.stat().st_size <= 4 << 20:
                shutil.copy(path, folder / (path.parent.name + '-' + path.name))


def main(out):
    seeds = {name: out / name for name in
             ('icns', 'ico', 'codec', 'picture', 'plist', 'document', 'bookmark')}
    for folder in seeds.values():
        folder.mkdir(parents=True, exist_ok=True)
    data = ROOT / 'tests' / 'data'
    icon_files = sorted((data / 'iconfile').glob('*.ic*'))
    copy_files(seeds['icns'], [f for f in icon_files if f.suffix == '.icns'])
    copy_files(seeds['ico'], [f for f in icon_files if f.suffix == '.ico'])
    copy_files(seeds['codec'], [data / 'render' / 'codec'] + sorted((data / 'iconfile').glob('*.png')))
    copy_files(seeds['picture'], icon_files + [data / 'render' / 'outside.svg'] +
               sorted((ROOT / 'resources' / 'artwork').glob('*.svg'))[:20])
    plists = sorted(data.glob('storage/*/*.plist')) + sorted(ROOT.glob('resources/examples/*/*.plist'))
    copy_files(seeds['plist'], plists)
    copy_files(seeds['document'], [p for p in plists if p.name == 'mainData.plist'])

    huge = black_png(8192, 8192)
    hostile_icns = icns([(kind, huge) for kind in
                         (b'ic10', b'ic09', b'ic08', b'ic07', b'ic14', b'ic13', b'ic12', b'ic11')])
    hostile_ico = ico_sharing(65535, black_png(256, 256))
    for folder in (seeds['icns'], seeds['picture']):
        (folder / 'hostile-eight-8192.icns').write_bytes(hostile_icns)
    for folder in (seeds['ico'], seeds['picture']):
        (folder / 'hostile-65535-entries.ico').write_bytes(hostile_ico)
    (seeds['codec'] / 'hostile-8192.png').write_bytes(huge)
    embedded = base64.b64encode(black_png(30000, 30000)).decode()
    (seeds['picture'] / 'hostile-embedded-30000.svg').write_text(
        '<svg xmlns="http://www.w3.org/2000/svg" width="64" height="64">'
        f'<image width="64" height="64" href="data:image/png;base64,{embedded}"/></svg>')
    nested = '<plist version="1.0">' + '<array>' * 20000 + '</array>' * 20000 + '</plist>'
    unclosed = '<plist version="1.0">' + '<dict>' * 20000
    for folder in (seeds['plist'], seeds['document']):
        (folder / 'hostile-nested.plist').write_text(nested)
        (folder / 'hostile-unclosed.plist').write_text(unclosed)
    for name, text in {'empty': 'cvbookmark:', 'odd': 'cvbookmark:ABC', 'raw': '/etc/hostname',
                       'short': 'cvbookmark:0000000100'}.items():
        (seeds['bookmark'] / name).write_text(text)


if __name__ == '__main__':
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    main(pathlib.Path(sys.argv[1]))
