#!/usr/bin/env python3
"""Draws the page icons of data/GRAPHICS as small GIF images.

Each icon is a 16x16 picture in a four-colour palette, written below as rows of
characters ('.' transparent, 'k' dark, 'c' colour, 'w' white). The pages ask for some
icons in two letter cases (Done.GIF and Done.gif); both files are written, so that the
pages find their icons in a case-sensitive browser too.

Run from anywhere: python3 data/tools/make-icons.py
"""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, '..', 'GRAPHICS')

# index 0 transparent
def palette(colour):
    return [(255, 255, 255), (40, 40, 40), colour, (255, 255, 255)]

def lzw_stream(pixels, min_code_size=2):
    """A valid LZW stream that never grows its code table: a clear code before every few
    pixels keeps every code at min_code_size + 1 bits."""
    clear = 1 << min_code_size
    end = clear + 1
    width = min_code_size + 1
    codes = []
    run = (1 << width) - clear - 3  # pixels between clears, so no code outgrows width
    for i, p in enumerate(pixels):
        if i % run == 0:
            codes.append(clear)
        codes.append(p)
    codes.append(end)
    bits = 0
    nbits = 0
    out = bytearray()
    for code in codes:
        bits |= code << nbits
        nbits += width
        while nbits >= 8:
            out.append(bits & 0xFF)
            bits >>= 8
            nbits -= 8
    if nbits:
        out.append(bits & 0xFF)
    return bytes(out)

def gif(rows, colour, transparent=True):
    h = len(rows)
    w = len(rows[0])
    index = {'.': 0, 'k': 1, 'c': 2, 'w': 3}
    pixels = [index[ch] for row in rows for ch in row]
    data = bytearray(b'GIF89a')
    data += struct.pack('<HHBBB', w, h, 0x81, 0, 0)  # global table of 4 colours
    for r, g, b in palette(colour):
        data += bytes((r, g, b))
    if transparent:
        data += bytes((0x21, 0xF9, 4, 0x01, 0, 0, 0, 0))  # colour 0 is transparent
    data += b',' + struct.pack('<HHHHB', 0, 0, w, h, 0)
    data.append(2)
    stream = lzw_stream(pixels, 2)
    for i in range(0, len(stream), 255):
        block = stream[i:i + 255]
        data.append(len(block))
        data += block
    data.append(0)
    data += b';'
    return bytes(data)

ICONS = {
    'Appt': ((30, 110, 200), [
        '................', '.kkkkkkkkkkkkkk.', '.kccccccccccccck', '.kccccccccccccck',
        '.kkkkkkkkkkkkkkk', '.kwwwwwwwwwwwwwk', '.kwkkwwkkwwkkwwk', '.kwkkwwkkwwkkwwk',
        '.kwwwwwwwwwwwwwk', '.kwkkwwkkwwccwwk', '.kwkkwwkkwwccwwk', '.kwwwwwwwwwwwwwk',
        '.kwkkwwkkwwkkwwk', '.kwwwwwwwwwwwwwk', '.kkkkkkkkkkkkkkk', '................']),
    'Note': ((230, 190, 40), [
        '................', '..kkkkkkkkkk....', '..kccccccccck...', '..kcwwwwwwwckk..',
        '..kcwkkkkkwcccK.'.replace('K', 'k'), '..kcwwwwwwwwwck.', '..kcwkkkkkkkwck.', '..kcwwwwwwwwwck.',
        '..kcwkkkkkkkwck.', '..kcwwwwwwwwwck.', '..kcwkkkkkwwwck.', '..kcwwwwwwwwwck.',
        '..kcccccccccccck', '..kkkkkkkkkkkkkk', '................', '................']),
    'Meet': ((60, 150, 60), [
        '................', '...kkk....kkk...', '..kcccK..kcccK..'.replace('K', 'k'), '..kcccK..kcccK..'.replace('K', 'k'),
        '...kkk....kkk...', '.kkcccKkkkcccKk.'.replace('K', 'k'), 'kccccccKKccccccK'.replace('K', 'k'), 'kccccccKKccccccK'.replace('K', 'k'),
        'kccccccKKccccccK'.replace('K', 'k'), 'kccccccKKccccccK'.replace('K', 'k'), 'kkkkkkkkkkkkkkkk', '................',
        '................', '................', '................', '................']),
    'Call': ((200, 60, 60), [
        '................', '..kkkk....kkkk..', '.kcccck..kcccck.', '.kcckkkkkkkkcck.',
        '.kck..........k.', '..k..kkkkkk..k..', '....kccccccK....'.replace('K', 'k'), '...kcwkwkwkcK...'.replace('K', 'k'),
        '...kcccccccck...', '...kcwkwkwkck...', '...kcccccccck...', '...kcwkwkwkck...',
        '...kcccccccck...', '...kkkkkkkkkk...', '................', '................']),
    'Prog': ((120, 120, 120), [
        '................', '.kkkkkkkkkkkkkk.', '.kcccccccccccck.', '.kckkkkkkkkkkck.',
        '.kckwwwwwwwwkck.', '.kckwkwwwwwwkck.', '.kckwwkwwwwwkck.', '.kckwkwwkkkwkck.',
        '.kckwwwwwwwwkck.', '.kckkkkkkkkkkck.', '.kcccccccccccck.', '.kkkkkkkkkkkkkk.',
        '......kkkk......', '....kkkkkkkk....', '................', '................']),
    'Todo': ((30, 110, 200), [
        '................', '.kkkkkk.........', '.kwwwwk.........', '.kwwwwk.kkkkkkk.',
        '.kwwwwk.........', '.kkkkkk.........', '................', '.kkkkkk.........',
        '.kwwwck.........', '.kwwcck.kkkkkkk.', '.kcccwk.........', '.kkkkkk.........',
        '................', '................', '................', '................']),
    'Done': ((40, 160, 40), [
        '................', '..............cc', '.............ccc', '............ccc.',
        '...........ccc..', '..........ccc...', '.cc......ccc....', '.ccc....ccc.....',
        '..ccc..ccc......', '...ccccccc......', '....ccccc.......', '.....ccc........',
        '......c.........', '................', '................', '................']),
    'Cancel': ((200, 40, 40), [
        '................', '.cc..........cc.', '.ccc........ccc.', '..ccc......ccc..',
        '...ccc....ccc...', '....ccc..ccc....', '.....cccccc.....', '......cccc......',
        '......cccc......', '.....cccccc.....', '....ccc..ccc....', '...ccc....ccc...',
        '..ccc......ccc..', '.ccc........ccc.', '.cc..........cc.', '................']),
    'Confirm': ((40, 160, 40), [
        '................', '.kkkkkkkkkkkkkk.', '.kwwwwwwwwwwwwk.', '.kwwwwwwwwwwcwk.',
        '.kwwwwwwwwwccwk.', '.kwwwwwwwwccwwk.', '.kwcwwwwwccwwwk.', '.kwccwwwccwwwwk.',
        '.kwwccwccwwwwwk.', '.kwwwcccwwwwwwk.', '.kwwwwcwwwwwwwk.', '.kwwwwwwwwwwwwk.',
        '.kkkkkkkkkkkkkk.', '................', '................', '................']),
    'Alarm': ((220, 150, 20), [
        '.......kk.......', '......kcck......', '.....kcccck.....', '....kcccccck....',
        '....kcccccck....', '....kcccccck....', '...kcccccccck...', '...kcccccccck...',
        '..kcccccccccck..', '..kcccccccccck..', '.kkkkkkkkkkkkkk.', '......kccK......'.replace('K', 'k'),
        '.......kk.......', '................', '................', '................']),
    'Snooze': ((90, 90, 200), [
        '................', '.cccccc.........', '.....cc.........', '....cc..........',
        '...cc...........', '..cc....ccccc...', '.cccccc....cc...', '..........cc....',
        '.........cc.....', '........ccccc...', '...........cccc.', '.............c..',
        '............c...', '...........cccc.', '................', '................']),
    'Defer': ((90, 90, 200), [
        '................', '.....kkkkkk.....', '...kkwwwwwwkk...', '..kwwwwkwwwwwk..',
        '..kwwwwkwwwwwk..', '.kwwwwwkwwwwwwk.', '.kwwwwwkwwwwwwk.', '.kwwwwwkkkkwwwk.',
        '.kwwwwwwwwwwwwk.', '.kwwwwwwwwwwwwk.', '..kwwwwwwwwwwk..', '..kwwwwwwwwwccc.',
        '...kkwwwwwwkcccc', '.....kkkkkk.ccc.', '............c...', '................']),
    'Repeat': ((60, 150, 60), [
        '................', '.....cccccc.....', '...cc......cc...', '..c..........c..',
        '.c............c.', '.c..........cccc', '.c...........cc.', '.c............c.',
        '..c.............', '.ccc............', 'ccccc.........c.', '.c............c.',
        '..c..........c..', '...cc......cc...', '.....cccccc.....', '................']),
    'First': ((220, 150, 20), [
        '.......cc.......', '.......cc.......', '......cccc......', '......cccc......',
        'cccccccccccccccc', '.cccccccccccccc.', '..cccccccccccc..', '...cccccccccc...',
        '....cccccccc....', '...cccccccccc...', '...ccccc.cccc...', '..cccc....cccc..',
        '..ccc......ccc..', '.cc..........cc.', '................', '................']),
    'MEMO': ((230, 190, 40), [
        '................', '..kkkkkkkkk.....', '..kwwwwwwwkk....', '..kwwwwwwwkck...',
        '..kwkkkkkwkkkk..', '..kwwwwwwwwwwk..', '..kwkkkkkkkkwk..', '..kwwwwwwwwwwk..',
        '..kwkkkkkkkkwk..', '..kwwwwwwwwwwk..', '..kwkkkkkkwwwk..', '..kwwwwwwwwwwk..',
        '..kkkkkkkkkkkkk.', '................', '................', '................']),
}

# The names the pages ask for, with every letter case they use.
NAMES = {
    'Alarm': ['Alarm.GIF', 'Alarm.gif'], 'Appt': ['Appt.GIF', 'appt.gif'],
    'Call': ['Call.GIF', 'call.gif'], 'Cancel': ['Cancel.GIF', 'Cancel.gif'],
    'Confirm': ['Confirm.GIF', 'Confirm.gif'], 'Defer': ['Defer.GIF', 'Defer.gif'],
    'Done': ['Done.GIF', 'Done.gif'], 'First': ['First.GIF', 'First.gif'],
    'MEMO': ['MEMO.GIF'], 'Meet': ['Meet.GIF', 'meet.gif'], 'Note': ['Note.GIF', 'note.gif'],
    'Prog': ['Prog.GIF', 'Prog.gif'], 'Repeat': ['Repeat.GIF', 'repeat.gif'],
    'Snooze': ['Snooze.GIF', 'Snooze.gif'], 'Todo': ['Todo.GIF', 'todo.gif'],
}

def background():
    # A pale paper tile: white with a faint grid of light dots.
    rows = []
    for y in range(32):
        rows.append(''.join('c' if (x % 8 == 0 and y % 8 == 0) else 'w' for x in range(32)))
    return gif(rows, (232, 236, 244), transparent=False)

def main():
    os.makedirs(OUT, exist_ok=True)
    for key, (colour, rows) in ICONS.items():
        assert len(rows) == 16 and all(len(r) == 16 for r in rows), key
        image = gif(rows, colour)
        for name in NAMES[key]:
            with open(os.path.join(OUT, name), 'wb') as f:
                f.write(image)
    with open(os.path.join(OUT, 'BACKG.GIF'), 'wb') as f:
        f.write(background())

if __name__ == '__main__':
    main()
