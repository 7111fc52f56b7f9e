# Prints what the VPF driver of GDAL reads from a library: per layer its
# feature count, then per feature its attributes, its area (polygons) or
# length (lines) and its coordinates.
import sys
from osgeo import ogr

ds = ogr.Open("gltp:/vrf" + sys.argv[1])
if ds is None:
    print("cannot open")
    sys.exit(1)
for i in range(ds.GetLayerCount()):
    layer = ds.GetLayerByIndex(i)
    print("layer %s count %d" % (layer.GetName(), layer.GetFeatureCount()))
    layer.ResetReading()
    for f in layer:
        values = []
        for k in range(f.GetFieldCount()):
            values.append("%s=%s" % (f.GetFieldDefnRef(k).GetName(), str(f.GetField(k)).strip()))
        g = f.GetGeometryRef()
        measure = ""
        if g is not None:
            name = g.GetGeometryName()
            if name == "POLYGON":
                measure = " area=%.6f" % g.GetArea()
            elif name == "LINESTRING":
                measure = " length=%.6f" % g.Length()
            measure += " " + g.ExportToWkt()
        print("  " + " ".join(values) + measure)
