#!/usr/bin/env python3
"""Builds the program's picture files in resources/images/ from the sources
in resources/art/.

Run it by hand after changing a source; the normal build only embeds the
files it wrote, which are committed. Needs rsvg-convert (Debian package
librsvg2-bin) and, for the world maps and the splash pictures, the land
outlines of npm's world-atlas package: pass its folder with --atlas, or let
the script install it into a temporary folder with npm.

    python3 resources/tools/make_images.py [--atlas DIR] [NAME ...]

Every small icon is drawn on a 24-unit grid. An icon is a stack of motif
layers (art/motifs/*.svg) with an optional status badge (art/badges/*.svg)
in the lower right corner, cut out of the motif; "shaded" greys the motif
out and "stack" draws it twice for the "all" commands. The larger pictures
are drawn by the functions below from the same motifs.
"""

import argparse
import itertools
import json
import math
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
RESOURCES = os.path.dirname(HERE)
ART = os.path.join(RESOURCES, "art")
OUT = os.path.join(RESOURCES, "images")

ATLAS_PACKAGE = "world-atlas@2.0.2"
ATLAS_FILE = "land-50m.json"

PRODUCT = "Quarn GPS Simulator"
VERSION = "4.0.0.100"

# Palette of the family.
BLUE_DARK = "#0F5FA5"   # the program's interface colour (15, 95, 165)
BLUE = "#1E74C8"
BLUE_LIGHT = "#3D8BD8"
BLUE_PALE = "#D6E8FA"
SLATE = "#455A64"

# ---------------------------------------------------------------------------
# The catalogue: image name -> (width, height, what to draw).
# ---------------------------------------------------------------------------


def icon(layers, badge=None, *mods):
    return ("icon", layers.split("+"), badge, mods)


def picture(func, *args):
    return ("picture", func, args)


def sized(base, sizes, what):
    return {f"{base}_{s}x{s}": (s, s, what) for s in sizes}


CATALOGUE = {}


def add(entries):
    CATALOGUE.update(entries)


add(sized("activitylog", (16, 24, 32), icon("page+pulse")))
add(sized("available_connection", (16, 24), icon("link")))
add(sized("status_info", (16,), icon("info")))
add(sized("client", (16, 24), icon("monitor")))
add(sized("client_connect", (16, 24), icon("monitor", "check")))
add(sized("connect_info", (16, 24), icon("plug", "info")))
add(sized("client_connect_info", (24,), icon("monitor", "info")))
add(sized("client_delete_connect", (16, 24), icon("monitor", "delete")))
add(sized("client_disconnect", (16,), icon("monitor", "minus")))
add(sized("comport_edit_connection", (16,), icon("comport", "edit")))
add(sized("client_edit_connect", (24,), icon("monitor", "edit")))
add(sized("comport", (16, 24), icon("comport")))
add(sized("comport_shaded", (16, 24), icon("comport", None, "shaded")))
add({"connect_16x161": (16, 16, icon("plug")), "connect_24x241": (24, 24, icon("plug"))})
add(sized("new_connection", (16, 24), icon("link", "plus")))
add(sized("conn_available", (16, 24), icon("link", "green")))
add(sized("conn_not_available", (16, 24), icon("link", "red")))
add(sized("delete", (16,), icon("trash")))
add(sized("delete_connection", (24,), icon("trash")))
add(sized("delete_all", (16,), icon("trash", None, "stack")))
add(sized("disconnect", (16, 24), icon("unplug")))
add(sized("disconnect_all", (16, 24), icon("unplug", None, "stack")))
add(sized("edit_connect", (16, 24), icon("link", "edit")))
add(sized("exit", (16, 24), icon("exit")))
add(sized("history", (16, 24), icon("clock")))
add(sized("newconn", (24,), icon("link", "plus")))
add(sized("connect", (16, 24), icon("plug")))
add({"nmea_text_form": (24, 24, icon("page+textlines"))})
add({f"nmea_text_form{s}x{s}": (s, s, icon("page+textlines")) for s in (16, 24)})
add({f"nmea_xls_form{s}x{s}": (s, s, icon("page+sheetgrid")) for s in (16, 24)})
add(sized("open_nmeafile", (16, 24), icon("folder")))
add({"saveas_48x48": (40, 39, icon("floppy", "edit"))})
add(sized("save", (16, 24), icon("floppy")))
add(sized("save_as", (16, 24), icon("floppy", "edit")))
add(sized("server", (16, 24), icon("server")))
add(sized("server_shaded", (16, 24), icon("server", None, "shaded")))
add(sized("server_info", (16, 24), icon("server", "info")))
add(sized("start_server", (16, 24), icon("server", "start")))
add(sized("stop_server", (16, 24), icon("server", "stop")))
add(sized("tcpip", (16, 24), icon("lan")))
add(sized("tcpip_shaded", (16, 24), icon("lan", None, "shaded")))
add(sized("whatisipmode_help", (16, 24), icon("help")))
add({"open_workspace": (16, 16, icon("window", "open")),
     "open_workspace_24x24": (24, 24, icon("window", "open")),
     "close_workspace": (16, 16, icon("window", "delete")),
     "close_workspace_24x24": (24, 24, icon("window", "delete"))})
add(sized("crccalculator", (16, 24, 32), icon("calculator")))
add({"select_nmea": (16, 16, icon("checklist"))})
add(sized("select_nmea", (24, 32), icon("checklist")))
add({"update": (16, 16, icon("refresh"))})
add(sized("gpssim", (16, 32), icon("logo")))
add(sized("set_satellite", (32,), icon("satellite")))
add(sized("logger", (16, 24, 32), icon("logger")))
add(sized("magnifier_zoom_in", (16,), icon("magnifier+zoomplus")))
add(sized("magnifier_zoom_out", (16,), icon("magnifier+zoomminus")))
add(sized("magnifier_zoom_fit", (16,), icon("magnifier+zoomfit")))
add(sized("file_nmea_stat", (16, 24, 32), icon("page+barchart")))
add(sized("status_start_server", (16,), icon("server", "green")))
add(sized("status_stop_server", (16,), icon("server", "red")))
add(sized("http_green_status", (16,), icon("globe", "green")))
add(sized("http_red_status", (16,), icon("globe", "red")))
add(sized("android_uuid", (16, 24), icon("phone+btglyph")))
for state in ("green_status", "red_status", "start", "stop"):
    badge = state.split("_")[0]
    add(sized(f"android_marvosk_{state}", (16,), icon("phone+pinglyph", badge)))
    add(sized(f"android_uuid_{state}", (16,), icon("phone+btglyph", badge)))
add(sized("marvosk", (16, 24), icon("phone+pinglyph")))
for kind in ("mux", "imux"):
    add(sized(f"{kind}_normal_status", (16, 24), icon(kind)))
    add(sized(f"{kind}_start_status", (16, 24), icon(kind, "start")))
    add(sized(f"{kind}_stop_status", (16, 24), icon(kind, "stop")))
    add(sized(f"{kind}_setting_status", (16, 24, 32), icon(kind, "gear")))


# ---------------------------------------------------------------------------
# Reading and composing SVG sources.
# ---------------------------------------------------------------------------

_serial = itertools.count()


def svg_body(path):
    """The drawing inside a source file, with its ids made unique."""
    with open(path, encoding="utf-8") as f:
        text = f.read()
    body = re.search(r"<svg[^>]*>(.*)</svg>", text, re.S).group(1).strip()
    prefix = f"u{next(_serial)}_"
    body = re.sub(r'id="([^"]+)"', lambda m: f'id="{prefix}{m.group(1)}"', body)
    body = re.sub(r"url\(#([^)]+)\)", lambda m: f"url(#{prefix}{m.group(1)})", body)
    return body


def motif(name):
    return svg_body(os.path.join(ART, "motifs", name + ".svg"))


def motifs(layers):
    return "".join(motif(layer) for layer in layers)


def badge_body(name):
    return svg_body(os.path.join(ART, "badges", name + ".svg"))


def document(width, height, body, view_box=None):
    view_box = view_box or f"0 0 {width} {height}"
    return (f'<svg xmlns="http://www.w3.org/2000/svg" '
            f'xmlns:xlink="http://www.w3.org/1999/xlink" width="{width}" '
            f'height="{height}" viewBox="{view_box}">{body}</svg>')


def icon_body(layers, badge, mods):
    """An icon on the 24-unit grid."""
    defs = ""
    if "stack" in mods:
        # A pale silhouette behind, the motif itself in front on a thin
        # white rim.
        ghost, rim = f"ghost{next(_serial)}", f"rim{next(_serial)}"
        defs += (f'<filter id="{ghost}"><feFlood flood-color="#B0BEC5"/>'
                 f'<feComposite in2="SourceAlpha" operator="in"/></filter>'
                 f'<filter id="{rim}"><feMorphology in="SourceAlpha" operator="dilate" '
                 f'radius="1.3" result="wide"/><feFlood flood-color="#FFFFFF"/>'
                 f'<feComposite in2="wide" operator="in" result="edge"/>'
                 f'<feMerge><feMergeNode in="edge"/><feMergeNode in="SourceGraphic"/>'
                 f'</feMerge></filter>')
        base = (f'<g transform="scale(.78)" filter="url(#{ghost})">{motifs(layers)}</g>'
                f'<g transform="translate(5.28 5.28) scale(.78)" filter="url(#{rim})">'
                f'{motifs(layers)}</g>')
    else:
        base = motifs(layers)
    if "shaded" in mods:
        key = f"shade{next(_serial)}"
        defs += (f'<filter id="{key}"><feColorMatrix type="saturate" values="0"/>'
                 f'</filter>')
        base = f'<g filter="url(#{key})" opacity=".5">{base}</g>'
    if badge:
        key = f"cut{next(_serial)}"
        defs += (f'<mask id="{key}" maskUnits="userSpaceOnUse" x="0" y="0" '
                 f'width="24" height="24"><rect width="24" height="24" fill="#fff"/>'
                 f'<circle cx="18" cy="18" r="7" fill="#000"/></mask>')
        base = (f'<g mask="url(#{key})">{base}</g>'
                f'<g transform="translate(12 12)">{badge_body(badge)}</g>')
    return (f"<defs>{defs}</defs>" if defs else "") + base


def place(layers, x, y, size, badge=None, mods=()):
    """An icon drawn into a larger picture at (x, y), size units square."""
    scale = size / 24.0
    return (f'<g transform="translate({x:g} {y:g}) scale({scale:g})">'
            f"{icon_body(layers, badge, mods)}</g>")


# ---------------------------------------------------------------------------
# World outlines.
# ---------------------------------------------------------------------------

MAP_W, MAP_H = 483, 239


class Atlas:
    def __init__(self, folder):
        with open(os.path.join(folder, ATLAS_FILE), encoding="utf-8") as f:
            topo = json.load(f)
        sx, sy = topo["transform"]["scale"]
        tx, ty = topo["transform"]["translate"]
        self.arcs = []
        for arc in topo["arcs"]:
            x = y = 0
            points = []
            for dx, dy in arc:
                x += dx
                y += dy
                points.append((x * sx + tx, y * sy + ty))
            self.arcs.append(points)
        self.polygons = []
        for geometry in topo["objects"]["land"]["geometries"]:
            polys = geometry["arcs"]
            if geometry["type"] == "Polygon":
                polys = [polys]
            for poly in polys:
                self.polygons.append([self.ring(r) for r in poly])

    def ring(self, indices):
        points = []
        for i in indices:
            arc = self.arcs[i] if i >= 0 else self.arcs[~i][::-1]
            points.extend(arc if not points else arc[1:])
        return points

    def path(self, width, height, south=-90.0):
        """The land as one SVG path in an equirectangular frame: longitude
        -180 at x 0 and +180 at x width, latitude +90 at y 0 and -90 at y
        height; polygons wholly south of `south` are left out. A ring that
        crosses the 180th meridian is drawn unbroken and repeated one frame
        width to the left and right; one that runs round a pole
        (Antarctica) is closed along that pole's edge."""
        parts = []
        for poly in self.polygons:
            if max(lat for _, lat in poly[0]) < south:
                continue
            for ring in poly:
                lats = [lat for _, lat in ring]
                if max(lats) - min(lats) < 0.01:
                    continue  # a sliver along the pole
                points = [ring[0]]
                for lon, lat in ring[1:]:
                    prev = points[-1][0]
                    while lon - prev > 180:
                        lon -= 360
                    while lon - prev < -180:
                        lon += 360
                    points.append((lon, lat))
                drift = points[-1][0] - points[0][0]
                if abs(drift) > 180:
                    pole = 90.0 if sum(lats) > 0 else -90.0
                    points += [(points[-1][0], pole), (points[0][0], pole)]
                west = min(lon for lon, _ in points)
                east = max(lon for lon, _ in points)
                for shift in (-360, 0, 360):
                    if east + shift < -180 or west + shift > 180:
                        continue
                    coords = []
                    for lon, lat in points:
                        p = (round((lon + shift + 180.0) * width / 360.0, 2),
                             round((90.0 - lat) * height / 180.0, 2))
                        if not coords or p != coords[-1]:
                            coords.append(p)
                    if len(coords) >= 3:
                        parts.append("M" + "L".join(f"{x:g} {y:g}" for x, y in coords) + "Z")
        return "".join(parts)


_atlas = None
_atlas_dir = None


def atlas():
    global _atlas, _atlas_dir
    if _atlas is None:
        folder = _atlas_dir
        if folder is None:
            temp = tempfile.mkdtemp(prefix="quarn-atlas-")
            subprocess.run(["npm", "install", "--no-save", "--prefix", temp,
                            ATLAS_PACKAGE], check=True, stdout=subprocess.DEVNULL)
            folder = os.path.join(temp, "node_modules", "world-atlas")
        _atlas = Atlas(folder)
    return _atlas


def graticule(width, height, step, colour, opacity, stroke):
    lines = []
    for lon in range(-180 + step, 180, step):
        x = (lon + 180) * width / 360
        lines.append(f"M{x:g} 0V{height}")
    for lat in range(-90 + step, 90, step):
        y = (90 - lat) * height / 180
        lines.append(f"M0 {y:g}H{width}")
    return (f'<path d="{"".join(lines)}" fill="none" stroke="{colour}" '
            f'stroke-opacity="{opacity}" stroke-width="{stroke}"/>')


def worldmap_blue():
    land = atlas().path(MAP_W, MAP_H)
    body = f"""
<defs><linearGradient id="sea" x1="0" y1="0" x2="0" y2="1">
<stop offset="0" stop-color="#0B4F8C"/><stop offset=".5" stop-color="{BLUE_DARK}"/>
<stop offset="1" stop-color="#0B4F8C"/></linearGradient></defs>
<rect width="{MAP_W}" height="{MAP_H}" fill="url(#sea)"/>
{graticule(MAP_W, MAP_H, 30, "#FFFFFF", .14, .6)}
<path d="{land}" fill="#CFE3F7" fill-rule="evenodd" stroke="#FFFFFF" stroke-width=".5" stroke-linejoin="round"/>
"""
    return document(MAP_W, MAP_H, body)


def worldmap_satellite():
    land = atlas().path(MAP_W, MAP_H)

    def y(lat):
        return (90 - lat) / 180

    # Land colour by latitude: ice, boreal forest, temperate green, the dry
    # belts around the tropics, rain forest at the equator.
    bands = [(90, "#F4F7F9"), (72, "#E9EEF0"), (64, "#5E7D55"), (50, "#4F7A3E"),
             (40, "#7A8C4A"), (30, "#C8A96E"), (18, "#BF9A5E"), (8, "#3E7A34"),
             (-8, "#3A7331"), (-18, "#9C8A52"), (-28, "#C2A46A"), (-40, "#6E8A48"),
             (-55, "#7B8F6A"), (-62, "#E9EEF0"), (-90, "#F4F7F9")]
    stops = "".join(f'<stop offset="{y(lat):.4f}" stop-color="{c}"/>' for lat, c in bands)
    body = f"""
<defs>
<linearGradient id="sea" x1="0" y1="0" x2="0" y2="1">
<stop offset="0" stop-color="#0A1E3C"/><stop offset=".5" stop-color="#0E3566"/>
<stop offset="1" stop-color="#0A1E3C"/></linearGradient>
<linearGradient id="land" gradientUnits="userSpaceOnUse" x1="0" y1="0" x2="0" y2="{MAP_H}">{stops}</linearGradient>
<filter id="relief" x="0" y="0" width="1" height="1">
<feTurbulence type="fractalNoise" baseFrequency=".35" numOctaves="2" seed="7"/>
<feColorMatrix type="matrix" values="0 0 0 0 0  0 0 0 0 0  0 0 0 0 0  0 0 0 .32 -.14"/>
<feComposite in2="SourceGraphic" operator="in"/>
</filter>
<filter id="swell" x="0" y="0" width="1" height="1">
<feTurbulence type="fractalNoise" baseFrequency=".02" numOctaves="2" seed="3"/>
<feColorMatrix type="matrix" values="0 0 0 0 .2  0 0 0 0 .45  0 0 0 0 .8  0 0 0 .16 -.04"/>
</filter>
</defs>
<rect width="{MAP_W}" height="{MAP_H}" fill="url(#sea)"/>
<rect width="{MAP_W}" height="{MAP_H}" filter="url(#swell)"/>
<path d="{land}" fill="url(#land)" fill-rule="evenodd"/>
<path d="{land}" fill="#000" fill-rule="evenodd" filter="url(#relief)"/>
<path d="{land}" fill="none" stroke="#E8F1D8" stroke-opacity=".35" stroke-width=".5" stroke-linejoin="round"/>
{graticule(MAP_W, MAP_H, 30, "#9CC4F0", .16, .5)}
"""
    return document(MAP_W, MAP_H, body)


# ---------------------------------------------------------------------------
# The larger pictures.
# ---------------------------------------------------------------------------


def card(layers, badge=None, extra=""):
    """A connection kind as a card, 115 x 145."""
    body = f"""
<defs><linearGradient id="face" x1="0" y1="0" x2="0" y2="1">
<stop offset="0" stop-color="#FFFFFF"/><stop offset="1" stop-color="#E3EEF9"/></linearGradient></defs>
<rect x=".5" y=".5" width="114" height="144" rx="10" fill="url(#face)" stroke="#B7CCE2"/>
<ellipse cx="57.5" cy="118" rx="34" ry="5" fill="{BLUE_DARK}" opacity=".12"/>
{place(layers.split("+"), 17.5, 30, 80, badge)}
{extra}
<rect x="30" y="133" width="55" height="3" rx="1.5" fill="{BLUE_DARK}" opacity=".8"/>
"""
    return document(115, 145, body)


def virtual_comport_card():
    ring = ('<rect x="12" y="25" width="91" height="91" rx="14" fill="none" '
            f'stroke="{BLUE_LIGHT}" stroke-width="2" stroke-dasharray="6 5"/>')
    return card("comport", None, ring)


def comm_channels():
    kinds = ["comport", "lan", "globe", "bluetooth", "phone+btglyph"]
    body = [f"""
<defs><linearGradient id="band" x1="0" y1="0" x2="1" y2="0">
<stop offset="0" stop-color="{BLUE_DARK}"/><stop offset="1" stop-color="{BLUE_LIGHT}"/></linearGradient></defs>
<rect width="380" height="60" fill="url(#band)"/>
<path d="M0 60C120 38 260 62 380 30V60z" fill="#FFFFFF" opacity=".08"/>
<path d="M40 30H340" stroke="#FFFFFF" stroke-opacity=".7" stroke-width="2" stroke-dasharray="2 6" stroke-linecap="round"/>
"""]
    for i, kind in enumerate(kinds):
        cx = 40 + i * 75
        body.append(f'<circle cx="{cx}" cy="30" r="22" fill="#FFFFFF"/>')
        body.append(place(kind.split("+"), cx - 14, 16, 28))
    return document(380, 60, "".join(body))


def connect_comport_tcpip():
    body = f"""
<circle cx="40" cy="40" r="38" fill="{BLUE_PALE}"/>
{place(["comport"], 4, 4, 40)}
{place(["lan"], 38, 38, 38)}
<path d="M49 17c10 2 15 8 16 16M31 63c-10-2-15-8-16-16" fill="none" stroke="{BLUE_DARK}" stroke-width="3" stroke-linecap="round"/>
<path d="M59 31l6 6 6-6zM9 49l6-6 6 6z" fill="{BLUE_DARK}"/>
"""
    return document(80, 80, body)


def right_arrow():
    body = f"""
<defs><linearGradient id="fill" x1="0" y1="0" x2="0" y2="1">
<stop offset="0" stop-color="{BLUE_LIGHT}"/><stop offset="1" stop-color="{BLUE_DARK}"/></linearGradient></defs>
<path d="M2.5 7.25h24.5V2.6a.6.6 0 0 1 1-.45l13.9 7.4a.6.6 0 0 1 0 .9l-13.9 7.4a.6.6 0 0 1-1-.45v-4.65H2.5A1.25 1.25 0 0 1 1.25 11.5v-3A1.25 1.25 0 0 1 2.5 7.25z" fill="url(#fill)"/>
"""
    return document(43, 20, body)


def splash(cross):
    w, h = 450, 260
    # The land fills the picture's width; its rows are the ones from 60 N
    # to 60 S, which is where most of it lies.
    map_h = w / 2
    land = atlas().path(w, map_h, south=-60.0)
    shift = (map_h - h) / 2 + 8
    lines = ""
    if cross:
        # The About box's variant: a position fix with its crosshair.
        lines = f"""
<g stroke="#F2A516" stroke-width="1.2" opacity=".9" fill="none">
<path d="M0 206H450M352 0V260" stroke-opacity=".45"/>
<circle cx="352" cy="206" r="9"/><circle cx="352" cy="206" r="17" stroke-opacity=".5"/>
</g><circle cx="352" cy="206" r="3" fill="#F2A516"/>"""
    body = f"""
<defs>
<linearGradient id="sky" x1="0" y1="0" x2="1" y2="1">
<stop offset="0" stop-color="#0A3A6B"/><stop offset=".55" stop-color="{BLUE_DARK}"/>
<stop offset="1" stop-color="{BLUE_LIGHT}"/></linearGradient>
<radialGradient id="glow" cx=".5" cy=".3" r=".6">
<stop offset="0" stop-color="#FFFFFF" stop-opacity=".22"/><stop offset="1" stop-color="#FFFFFF" stop-opacity="0"/></radialGradient>
</defs>
<rect width="{w}" height="{h}" fill="url(#sky)"/>
<g transform="translate(0 {-shift:g})">
{graticule(w, map_h, 15, "#FFFFFF", .07, .6)}
<path d="{land}" fill="#FFFFFF" fill-opacity=".13" fill-rule="evenodd"/>
</g>
<rect width="{w}" height="{h}" fill="url(#glow)"/>
{lines}
<ellipse cx="225" cy="62" rx="86" ry="20" fill="none" stroke="#FFFFFF" stroke-opacity=".35" stroke-width="1.5" transform="rotate(-8 225 62)"/>
<circle cx="308" cy="50" r="4" fill="#F2A516"/>
{place(["logo"], 193, 28, 64)}
<text x="225" y="142" text-anchor="middle" font-family="DejaVu Sans" font-weight="bold" font-size="31" fill="#FFFFFF">{PRODUCT}</text>
<text x="225" y="170" text-anchor="middle" font-family="DejaVu Sans" font-size="15" fill="#D6E8FA" letter-spacing="1">Version {VERSION}</text>
<rect x="175" y="184" width="100" height="2" rx="1" fill="#F2A516"/>
"""
    return document(w, h, body)


add({"comm_channels_380x60": (380, 60, picture(comm_channels)),
     "connect_comport_tcpip_80x80": (80, 80, picture(connect_comport_tcpip)),
     "worldmap_blue_483x239": (MAP_W, MAP_H, picture(worldmap_blue)),
     "worldmap_satellite_483x239": (MAP_W, MAP_H, picture(worldmap_satellite)),
     "serialport_conn_115x145": (115, 145, picture(card, "comport")),
     "tcpip_udp_conn_115x145": (115, 145, picture(card, "lan")),
     "android_device_conn_115x145": (115, 145, picture(card, "phone+pinglyph")),
     "http_conn_115x145": (115, 145, picture(card, "globe")),
     "bluetooth_conn_115x145": (115, 145, picture(card, "bluetooth")),
     "virtual_comport_conn_115x145": (115, 145, picture(virtual_comport_card)),
     "right_arrow_43x20": (43, 20, picture(right_arrow)),
     "splashscreen_450x260": (450, 260, picture(splash, False)),
     "cross_splashscreen_450x260": (450, 260, picture(splash, True))})

ICON_SIZES = (256, 48, 32, 24, 16)


# ---------------------------------------------------------------------------
# Rendering and the icon file.
# ---------------------------------------------------------------------------


def render(svg_text, out_path, work):
    src = os.path.join(work, os.path.basename(out_path) + ".svg")
    with open(src, "w", encoding="utf-8") as f:
        f.write(svg_text)
    subprocess.run(["rsvg-convert", "-f", "png", "-o", out_path, src], check=True)


def read_png_rgba(path):
    """Width, height and RGBA rows of an 8-bit RGB or RGBA PNG (what
    rsvg-convert writes)."""
    with open(path, "rb") as f:
        data = f.read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", path
    pos, idat, header = 8, b"", None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        chunk = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", chunk)
        elif kind == b"IDAT":
            idat += chunk
        pos += 12 + length
    width, height, depth, colour, _, _, interlace = header
    assert depth == 8 and colour in (2, 6) and interlace == 0, path
    raw = zlib.decompress(idat)
    bpp = 4 if colour == 6 else 3
    stride = width * bpp
    rows, prev, pos = [], bytearray(stride), 0
    for _ in range(height):
        kind = raw[pos]
        line = bytearray(raw[pos + 1:pos + 1 + stride])
        pos += 1 + stride
        for i in range(stride):
            a = line[i - bpp] if i >= bpp else 0
            b = prev[i]
            c = prev[i - bpp] if i >= bpp else 0
            if kind == 1:
                line[i] = (line[i] + a) & 255
            elif kind == 2:
                line[i] = (line[i] + b) & 255
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                pred = a if pa <= pb and pa <= pc else (b if pb <= pc else c)
                line[i] = (line[i] + pred) & 255
        prev = line
        if bpp == 3:
            line = b"".join(bytes(line[x:x + 3]) + b"\xff" for x in range(0, stride, 3))
        rows.append(bytes(line))
    return width, height, rows


def write_ico(png_paths, out_path):
    """An icon file holding each picture as a 32-bit image with its mask."""
    images = []
    for path in png_paths:
        width, height, rows = read_png_rgba(path)
        pixels = bytearray()
        mask = bytearray()
        mask_stride = ((width + 31) // 32) * 4
        for row in reversed(rows):
            bits = bytearray(mask_stride)
            for x in range(width):
                r, g, b, a = row[x * 4:x * 4 + 4]
                pixels += bytes((b, g, r, a))
                if a == 0:
                    bits[x // 8] |= 0x80 >> (x % 8)
            mask += bits
        header = struct.pack("<IiiHHIIiiII", 40, width, height * 2, 1, 32, 0,
                             len(pixels) + len(mask), 0, 0, 0, 0)
        images.append((width, height, header + pixels + mask))
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for width, height, blob in images:
        out += struct.pack("<BBBBHHII", width % 256, height % 256, 0, 0, 1, 32,
                           len(blob), offset)
        offset += len(blob)
    for _, _, blob in images:
        out += blob
    with open(out_path, "wb") as f:
        f.write(out)


def build(name, work):
    if name == "gpssim":
        pngs = []
        for size in ICON_SIZES:
            png = os.path.join(work, f"gpssim-{size}.png")
            render(document(size, size, icon_body(["logo"], None, ()), "0 0 24 24"), png, work)
            pngs.append(png)
        write_ico(pngs, os.path.join(OUT, "gpssim.ico"))
        return
    width, height, what = CATALOGUE[name]
    if what[0] == "icon":
        _, layers, badge, mods = what
        svg = document(width, height, icon_body(layers, badge, mods), "0 0 24 24")
    else:
        _, func, args = what
        svg = func(*args)
    render(svg, os.path.join(OUT, name + ".png"), work)


def main():
    global _atlas_dir
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--atlas", help="folder of the world-atlas package")
    parser.add_argument("names", nargs="*", help="only these images")
    args = parser.parse_args()
    _atlas_dir = args.atlas
    if not shutil.which("rsvg-convert"):
        sys.exit("rsvg-convert is missing (Debian package librsvg2-bin)")
    names = args.names or sorted(CATALOGUE) + ["gpssim"]
    unknown = [n for n in names if n not in CATALOGUE and n != "gpssim"]
    if unknown:
        sys.exit("unknown images: " + ", ".join(unknown))
    os.makedirs(OUT, exist_ok=True)
    with tempfile.TemporaryDirectory(prefix="quarn-images-") as work:
        for name in names:
            build(name, work)
    print(f"{len(names)} images written to {OUT}")


if __name__ == "__main__":
    main()
