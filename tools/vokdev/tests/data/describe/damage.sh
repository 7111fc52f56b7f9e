# Damages copies of datasets: $1 the workspace.
set -e
ws=$1
# A coverage without its boundary.
cp -r "$ws/parcels" "$ws/broken"
rm -f "$ws/broken/bnd.adf"
# A grid whose header claims a huge size.
cp -r "$ws/elev" "$ws/badgrid"
sed -i 's/^ncols .*/ncols 99999999/' "$ws/badgrid/hdr"
# A TIN cut short.
cp -r "$ws/surface" "$ws/shorttin"
for f in "$ws"/shorttin/*; do
  if [ -f "$f" ] && [ "$(stat -c %s "$f")" -gt 8 ]; then head -c 7 "$f" > "$f.cut" && mv "$f.cut" "$f"; fi
done
