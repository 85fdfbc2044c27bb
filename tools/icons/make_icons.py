#!/usr/bin/env python3
"""Writes the application's symbol images to resources/icons, one SVG per symbol name.

Every icon is drawn on a 16 x 16 grid in black with 1.4-unit strokes, so that the application can
tint it to any colour and they read as one family; white marks a cut-out of a filled shape. Run from anywhere; the output is committed.
"""
import os

S = 'fill="none" stroke="#000" stroke-width="1.4" stroke-linecap="round" stroke-linejoin="round"'
F = 'fill="#000" stroke="none"'
FS = 'fill="#000" stroke="#000" stroke-width="1.4" stroke-linejoin="round"'
# White cuts a shape out of a filled one: tinting turns white into transparency.
WHITE = S.replace('#000', '#fff')


def g(body, style=S):
    return f'<g {style}>{body}</g>'


def circle(cx, cy, r, style=S):
    return f'<circle cx="{cx}" cy="{cy}" r="{r}" {style}/>'


def path(d, style=S):
    return f'<path d="{d}" {style}/>'


def rect(x, y, w, h, rx=1.5, style=S):
    return f'<rect x="{x}" y="{y}" width="{w}" height="{h}" rx="{rx}" {style}/>'


PLUS_BADGE = path('M12.5 9.5v5M10 12h5')
EYEDROPPER = 'M12.8 2.2a1.6 1.6 0 0 1 2.2 2.2l-1.6 1.6 0.8 0.8-1.1 1.1-3-3 1.1-1.1 0.8 0.8zM9.1 4.9l-6.2 6.2-0.6 2.8 2.8-0.6 6.2-6.2'
ARROW_CCW = 'M4.2 5.2A5 5 0 1 1 3 8.6M4.2 2v3.2h3.2'

ICONS = {
    'align.horizontal.left': path('M2 2v12') + rect(4, 3.5, 9, 3) + rect(4, 9.5, 6, 3),
    'aqi.medium': path('M1.5 10.5h13M1.5 13.5h13') + path('M3 8a5 5 0 0 1 10 0'),
    'arrow.2.squarepath': path('M3 7V5.5A1.5 1.5 0 0 1 4.5 4H12M10 2l2 2-2 2M13 9v1.5a1.5 1.5 0 0 1-1.5 1.5H4M6 14l-2-2 2-2'),
    'arrow.counterclockwise': path(ARROW_CCW),
    'arrow.counterclockwise.circle': circle(8, 8, 6.8) + path('M5.6 6.2A3 3 0 1 1 5.2 8.8M5.6 4.4v1.9h1.9'),
    'arrow.counterclockwise.circle.fill': circle(8, 8, 7.5, F) + path('M5.6 6.2A3 3 0 1 1 5.2 8.8M5.6 4.4v1.9h1.9', WHITE),
    'arrow.down': path('M8 2v11M3.5 8.5 8 13l4.5-4.5'),
    'arrow.down.right.and.arrow.up.left': path('M9.5 9.5l4.5 4.5M9.5 13V9.5H13M6.5 6.5 2 2M6.5 3v3.5H3'),
    'arrow.right.to.line': path('M2 8h9M7.5 4.5 11 8l-3.5 3.5M14 2.5v11'),
    'arrow.up.left.and.arrow.down.right': path('M2 2l4.5 4.5M2 5.5V2h3.5M14 14 9.5 9.5M14 10.5V14h-3.5'),
    'arrowtriangle.down.fill': path('M3 5h10l-5 7z', FS),
    'arrowtriangle.right.fill': path('M5 3v10l7-5z', FS),
    'backward.fill': path('M8 4v8L2.5 8zM14 4v8L8.5 8z', FS),
    'camera.filters': circle(6, 6, 4) + circle(10, 6, 4) + circle(8, 10, 4),
    'chart.bar.fill': path('M2 14h12') + rect(2.5, 8, 2.5, 5, 0.5, F) + rect(6.75, 3, 2.5, 10, 0.5, F) + rect(11, 6, 2.5, 7, 0.5, F),
    'chart.bar.xaxis': path('M2 14h12M3.8 12V8M8 12V3M12.2 12V6'),
    'chart.xyaxis.line': path('M2 2v12h12') + path('M4.5 11 7.5 7.5 9.5 9.5 14 4'),
    'chevron.down': path('M3.5 6 8 10.5 12.5 6'),
    'chevron.right': path('M6 3.5 10.5 8 6 12.5'),
    'circle.dashed': circle(8, 8, 6.3, S + ' stroke-dasharray="2.2 2.2"'),
    'circle.dashed.rectangle': rect(1.5, 3, 13, 10) + circle(8, 8, 3, S + ' stroke-dasharray="1.6 1.6"'),
    'circle.lefthalf.filled': circle(8, 8, 6.3) + path('M8 1.7a6.3 6.3 0 0 0 0 12.6z', F),
    'cloud.fill': path('M4.5 13h7.2a3.3 3.3 0 0 0 0.4-6.6A4.2 4.2 0 0 0 4 6.8 3.1 3.1 0 0 0 4.5 13z', FS),
    'cube.transparent': path('M8 1.8 13.5 5v6L8 14.2 2.5 11V5zM2.5 5 8 8.2 13.5 5M8 8.2v6') + path('M8 1.8v6.4', S.replace('1.4"', '1" stroke-dasharray="1.2 1.4"', 1)),
    'diamond.fill': path('M8 1.8 14.2 8 8 14.2 1.8 8z', FS),
    'eye.slash': path('M1.5 8S4 3.5 8 3.5 14.5 8 14.5 8 12 12.5 8 12.5 1.5 8 1.5 8z') + circle(8, 8, 2.2) + path('M2.5 13.5l11-11'),
    'eyedropper.full': path(EYEDROPPER) + path('M4.2 10.6 9 5.8l1.2 1.2-4.8 4.8-2.3 0.9z', F),
    'eyedropper.halffull': path(EYEDROPPER) + path('M3.2 11.6 5.6 9.2l1.2 1.2-2.4 2.4-1.8 0.6z', F),
    'face.smiling': circle(8, 8, 6.3) + path('M5.3 9.6a3.3 3.3 0 0 0 5.4 0') + circle(6, 6.3, 0.6, F) + circle(10, 6.3, 0.6, F),
    'film.stack': rect(3.5, 1.8, 9, 2, 0.8) + rect(1.8, 5.2, 12.4, 9, 1.2) + path('M4.5 5.2v9M11.5 5.2v9'),
    'folder.fill': path('M1.8 4.2a1 1 0 0 1 1-1h3.3l1.5 1.6h5.6a1 1 0 0 1 1 1v6.9a1 1 0 0 1-1 1H2.8a1 1 0 0 1-1-1z', FS),
    'forward.fill': path('M2 4v8l5.5-4zM8 4v8l5.5-4z', FS),
    'info.circle': circle(8, 8, 6.3) + path('M8 7.2v4.3') + circle(8, 4.9, 0.75, F),
    'list.bullet.rectangle': rect(1.5, 2.5, 13, 11) + path('M6.5 6h5M6.5 10h5') + circle(4.2, 6, 0.7, F) + circle(4.2, 10, 0.7, F),
    'pause.fill': rect(3.5, 2.5, 3, 11, 0.6, F) + rect(9.5, 2.5, 3, 11, 0.6, F),
    'pencil.tip.crop.circle.badge.plus': path('M9.5 3.8A5 5 0 1 0 10 12.2') + path('M4.8 11.2 5.4 9 9.6 4.8l1.6 1.6L7 10.6z') + PLUS_BADGE,
    'photo.stack': rect(3.5, 1.5, 10.5, 8, 1) + rect(1.5, 4.5, 10.5, 9.5, 1.2) + path('M2 12.5l3-3.2 2.2 2.2 1.6-1.5 3 2.5'),
    'play.fill': path('M4 2.5v11L13 8z', FS),
    'plus.circle': circle(8, 8, 6.3) + path('M8 5v6M5 8h6'),
    'plus.diamond.fill': path('M8 1.5 14.5 8 8 14.5 1.5 8z', F) + path('M8 5.4v5.2M5.4 8h5.2', WHITE),
    'plus.rectangle': rect(1.5, 3, 13, 10) + path('M8 5.5v5M5.5 8h5'),
    'rectangle.dashed': rect(1.5, 3, 13, 10, 1.5, S + ' stroke-dasharray="2 1.8"'),
    'rectangle.inset.filled': rect(1.5, 3, 13, 10) + rect(4, 5.5, 8, 5, 0.6, F),
    'rectangle.portrait.and.arrow.right': path('M9.5 4V3a1 1 0 0 0-1-1h-5a1 1 0 0 0-1 1v10a1 1 0 0 0 1 1h5a1 1 0 0 0 1-1v-1M6.5 8H14M11.5 5.5 14 8l-2.5 2.5'),
    'rectangle.split.2x1': rect(1.5, 3, 13, 10) + path('M8 3v10'),
    'scope': circle(8, 8, 6.3) + path('M8 3v10M3 8h10') + circle(10.5, 5.8, 1.1, F) + circle(5.6, 10.2, 0.9, F),
    'sidebar.right': rect(1.5, 2.5, 13, 11) + path('M10 2.5v11M11.7 5h1.2M11.7 7h1.2M11.7 9h1.2'),
    'slider.horizontal.3': path('M2 4h12M2 8h12M2 12h12') + circle(5, 4, 1.5, FS) + circle(10.5, 8, 1.5, FS) + circle(7, 12, 1.5, FS),
    'smallcircle.filled.circle': circle(8, 8, 6.3) + circle(8, 8, 2.4, F),
    'square.and.arrow.down': path('M5.5 6H4a1 1 0 0 0-1 1v6a1 1 0 0 0 1 1h8a1 1 0 0 0 1-1V7a1 1 0 0 0-1-1h-1.5M8 1.8v8M5.2 7.3 8 10l2.8-2.7'),
    'square.bottomhalf.filled': rect(2, 2, 12, 12) + path('M2 8h12v4.5a1.5 1.5 0 0 1-1.5 1.5h-9A1.5 1.5 0 0 1 2 12.5z', F),
    'stop.fill': rect(3, 3, 10, 10, 1.2, F),
    'thermometer.medium': path('M6.3 9.3V3.2a1.7 1.7 0 0 1 3.4 0v6.1a3.2 3.2 0 1 1-3.4 0z') + path('M8 7v4.6') + circle(8, 11.6, 1.2, F),
    'waveform.path.ecg': path('M1.5 8.5h3l1.5-4 2.5 8 2-6 1 2h3'),
    'film': rect(1.8, 1.8, 12.4, 12.4, 1.2) + path('M4.8 1.8v12.4M11.2 1.8v12.4M1.8 5h3M1.8 8h3M1.8 11h3M11.2 5h3M11.2 8h3M11.2 11h3'),
    'eyedropper': path(EYEDROPPER),
    'triangle': path('M8 2.2 14.2 13.3H1.8z'),
    'trash': path('M2.5 4h11M6 4V2.5h4V4M3.8 4l0.8 9.5a1 1 0 0 0 1 0.9h4.8a1 1 0 0 0 1-0.9L12.2 4M6.6 6.5v5M9.4 6.5v5'),
    'link': path('M7 9a2.8 2.8 0 0 0 4 0l2.2-2.2a2.8 2.8 0 0 0-4-4L8.1 3.9M9 7a2.8 2.8 0 0 0-4 0L2.8 9.2a2.8 2.8 0 0 0 4 4l1.1-1.1'),
    'plus': path('M8 2.5v11M2.5 8h11'),
    'camera': path('M1.8 5.4a1 1 0 0 1 1-1h2.1l1.2-1.6h3.8l1.2 1.6h2.1a1 1 0 0 1 1 1v6.8a1 1 0 0 1-1 1H2.8a1 1 0 0 1-1-1z') + circle(8, 8.6, 2.5),
    'diamond': path('M8 1.8 14.2 8 8 14.2 1.8 8z'),
    'eye': path('M1.5 8S4 3.5 8 3.5 14.5 8 14.5 8 12 12.5 8 12.5 1.5 8 1.5 8z') + circle(8, 8, 2.2),
    'folder': path('M1.8 4.2a1 1 0 0 1 1-1h3.3l1.5 1.6h5.6a1 1 0 0 1 1 1v6.9a1 1 0 0 1-1 1H2.8a1 1 0 0 1-1-1z'),
    'repeat': path('M2.5 7.5V6.5A1.5 1.5 0 0 1 4 5h9M11 3l2 2-2 2M13.5 8.5v1A1.5 1.5 0 0 1 12 11H3M5 13l-2-2 2-2'),
    'rectangle': rect(1.5, 3, 13, 10),
    'circle': circle(8, 8, 6.3),
    'scribble': path('M2 11c1.5-5 3-7 4-6s-1.5 6 0.5 6.5S10 5 11.5 5.5 11 11 14 10'),
    'flowchart': rect(5.5, 1.5, 5, 3.2, 0.8) + rect(1.5, 11.3, 5, 3.2, 0.8) + rect(9.5, 11.3, 5, 3.2, 0.8) + path('M8 4.7v3M4 11.3V7.7h8v3.6'),
    'paintpalette': path('M8 1.8a6.2 6.2 0 0 0 0 12.4c1.2 0 1.6-0.8 1.3-1.6-0.4-1 0.2-2 1.3-2h1.7a2.5 2.5 0 0 0 2.5-2.5C14.8 4.6 11.8 1.8 8 1.8z') + circle(5, 6.5, 0.9, F) + circle(7.8, 4.6, 0.9, F) + circle(10.8, 5.8, 0.9, F) + circle(4.8, 9.8, 0.9, F),
    'pentagon': path('M8 1.8 14.3 6.4 11.9 13.8H4.1L1.7 6.4z'),
}


def main():
    out = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'resources', 'icons')
    os.makedirs(out, exist_ok=True)
    for name, body in sorted(ICONS.items()):
        svg = ('<svg xmlns="http://www.w3.org/2000/svg" width="16" height="16" viewBox="0 0 16 16">'
               + body + '</svg>\n')
        with open(os.path.join(out, name + '.svg'), 'w') as f:
            f.write(svg)


if __name__ == '__main__':
    main()
