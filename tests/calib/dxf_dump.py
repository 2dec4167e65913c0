# Reads a DXF file with ezdxf and prints what the tests compare: one line per entity, then the header.
import sys

import ezdxf

doc = ezdxf.readfile(sys.argv[1])
print("version", doc.dxfversion)
print("insunits", doc.header.get("$INSUNITS", -1))
for name in ("0", "mainlayer", "anotherlayer"):
    print("layer", name, doc.layers.get(name).dxf.color)


def fmt(values):
    return " ".join("%.3f" % v for v in values)


for e in doc.modelspace():
    t = e.dxftype()
    layer = e.dxf.layer
    if t == "POINT":
        print(t, layer, fmt([e.dxf.location.x, e.dxf.location.y]))
    elif t == "LINE":
        print(t, layer, fmt([e.dxf.start.x, e.dxf.start.y, e.dxf.end.x, e.dxf.end.y]))
    elif t == "CIRCLE":
        print(t, layer, fmt([e.dxf.center.x, e.dxf.center.y, e.dxf.radius]))
    elif t == "ARC":
        print(t, layer, fmt([e.dxf.center.x, e.dxf.center.y, e.dxf.radius, e.dxf.start_angle, e.dxf.end_angle]))
        print("ARCPOINTS", fmt(c for p in e.flattening(0.01) for c in (p.x, p.y)))
    elif t == "LWPOLYLINE":
        print(t, layer, int(e.closed), fmt(c for p in e.get_points("xy") for c in p))
    elif t == "POLYLINE":
        print(t, layer, int(e.is_closed), fmt(c for v in e.vertices for c in (v.dxf.location.x, v.dxf.location.y)))
    else:
        print(t, layer)
