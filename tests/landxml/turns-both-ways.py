#!/usr/bin/env python3
"""Writes turns-both-ways.xml, a LandXML 1.2 file for zel's import tests, computed here on its
own: straight, clothoid, arc, clothoid, straight turning right, then the same turning left, and
a last straight; a profile with a crest and a sag, the ground, and cross sections at three
stations. Points are integrated with Simpson's rule, independent of zel's geometry.

Usage: tests/landxml/turns-both-ways.py > tests/landxml/turns-both-ways.xml
"""
import math

START = (1200.0, 4500.0)  # northing, easting
BEARING = 60.0            # decimal degrees, clockwise from north


def clothoid(north, east, bearing, length, k0, k1, steps=4000):
    """The end of a curve whose curvature changes linearly from k0 to k1 (+ turns right)."""
    def heading(s):
        return bearing + k0 * s + (k1 - k0) * s * s / (2.0 * length)
    h = length / steps
    sn = se = 0.0
    for i in range(steps + 1):
        w = 1 if i in (0, steps) else (4 if i % 2 else 2)
        b = heading(i * h)
        sn += w * math.cos(b)
        se += w * math.sin(b)
    return north + sn * h / 3.0, east + se * h / 3.0, heading(length)


def pi_of(start, b0, end, b1):
    """Where the start tangent and the end tangent meet."""
    u = (math.cos(b0), math.sin(b0))
    v = (math.cos(b1), math.sin(b1))
    d = (end[0] - start[0], end[1] - start[1])
    cross = u[0] * v[1] - u[1] * v[0]
    t = (d[0] * v[1] - d[1] * v[0]) / cross
    return start[0] + t * u[0], start[1] + t * u[1]


def deg(radians):
    return math.degrees(radians) % 360.0


def pt(p):
    return "%.6f %.6f" % p


out = []
out.append('<?xml version="1.0" encoding="UTF-8"?>')
out.append('<LandXML xmlns="http://www.landxml.org/schema/LandXML-1.2" version="1.2" '
           'date="2025-03-01" time="08:15:00">')
out.append('  <Units><Metric linearUnit="meter" areaUnit="squareMeter" volumeUnit="cubicMeter" '
           'angularUnit="decimal degrees" directionUnit="decimal degrees"/></Units>')
out.append('  <Project name="Both ways"/>')
out.append('  <Application name="hand" version="1"/>')
out.append('  <Alignments>')
out.append('    <Alignment name="Both" desc="Turns right, then left" staStart="100" length="1160">')
out.append('      <CoordGeom>')

n, e = START
b = math.radians(BEARING)
sta = 100.0


def line(length):
    global n, e, sta
    n1, e1 = n + length * math.cos(b), e + length * math.sin(b)
    out.append('        <Line staStart="%.3f" length="%.6f" dir="%.9f"><Start>%s</Start>'
               '<End>%s</End></Line>' % (sta, length, deg(b), pt((n, e)), pt((n1, e1))))
    n, e, sta = n1, e1, sta + length


def spiral(length, r0, r1, rot):
    global n, e, b, sta
    sense = 1.0 if rot == "cw" else -1.0
    k0 = 0.0 if r0 is None else sense / r0
    k1 = 0.0 if r1 is None else sense / r1
    n1, e1, b1 = clothoid(n, e, b, length, k0, k1)
    pi = pi_of((n, e), b, (n1, e1), b1)
    rad = lambda r: "INF" if r is None else "%.6f" % r
    out.append('        <Spiral staStart="%.3f" length="%.6f" radiusStart="%s" radiusEnd="%s" '
               'rot="%s" spiType="clothoid" dirStart="%.9f" dirEnd="%.9f"><Start>%s</Start>'
               '<PI>%s</PI><End>%s</End></Spiral>'
               % (sta, length, rad(r0), rad(r1), rot, deg(b), deg(b1), pt((n, e)), pt(pi),
                  pt((n1, e1))))
    n, e, b, sta = n1, e1, b1, sta + length


def curve(length, radius, rot, attributes):
    global n, e, b, sta
    sense = 1.0 if rot == "cw" else -1.0
    # The centre lies a radius to the side the curve turns to.
    cn = n + radius * math.cos(b + sense * math.pi / 2)
    ce = e + radius * math.sin(b + sense * math.pi / 2)
    b1 = b + sense * length / radius
    n1 = cn - radius * math.cos(b1 + sense * math.pi / 2)
    e1 = ce - radius * math.sin(b1 + sense * math.pi / 2)
    given = (' length="%.6f" radius="%.6f" dirStart="%.9f" dirEnd="%.9f"'
             % (length, radius, deg(b), deg(b1))) if attributes else ''
    out.append('        <Curve rot="%s" staStart="%.3f"%s><Start>%s</Start><Center>%s</Center>'
               '<End>%s</End></Curve>' % (rot, sta, given, pt((n, e)), pt((cn, ce)),
                                          pt((n1, e1))))
    n, e, b, sta = n1, e1, b1, sta + length


line(200.0)
spiral(90.0, None, 300.0, "cw")
curve(150.0, 300.0, "cw", False)   # by its centre and end alone
spiral(90.0, 300.0, None, "cw")
line(150.0)
spiral(80.0, None, 250.0, "ccw")
curve(200.0, 250.0, "ccw", True)
spiral(80.0, 250.0, None, "ccw")
line(120.0)

out.append('      </CoordGeom>')
out.append('      <Profile name="Both">')
out.append('        <ProfAlign name="Design">')
out.append('          <PVI>100 100.0</PVI>')
out.append('          <ParaCurve length="200">500 108.0</ParaCurve>')   # crest, R 5000
out.append('          <ParaCurve length="130">900 100.0</ParaCurve>')   # sag, R 4000
out.append('          <PVI>1260 104.5</PVI>')
out.append('        </ProfAlign>')
ground = " ".join("%g %.3f" % (100 + 100 * i, 99.0 + 4.0 * math.sin(i / 2.0)) for i in range(12))
out.append('        <ProfSurf name="Ground"><PntList2D>%s 1260 103.9</PntList2D></ProfSurf>' % ground)
out.append('      </Profile>')
out.append('      <CrossSects>')
for station in (400, 420, 440):
    z = 100.0 + 0.02 * (station - 100)
    out.append('        <CrossSect sta="%d">' % station)
    out.append('          <CrossSectSurf name="Existing"><PntList2D>-15 %.3f -5 %.3f 0 %.3f 5 %.3f '
               '15 %.3f</PntList2D></CrossSectSurf>' % (z - 1.2, z - 0.9, z - 0.8, z - 0.6, z - 0.1))
    out.append('          <CrossSectSurf name="Design" desc="Road"><PntList2D>-5.5 %.3f 0 %.3f 5.5 %.3f'
               '</PntList2D></CrossSectSurf>' % (z - 0.1375, z, z - 0.1375))
    out.append('        </CrossSect>')
out.append('      </CrossSects>')
out.append('    </Alignment>')
out.append('  </Alignments>')
out.append('</LandXML>')
print("\n".join(out))
