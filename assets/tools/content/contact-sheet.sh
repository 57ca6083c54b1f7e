#!/bin/sh
# contact-sheet.sh CONTENT_DIR OUT_DIR
# Lays every item picture of the content folder out at 128 px with its
# name, 48 to a page, into OUT_DIR/items-N.png, to judge them as a parent
# would: can a child tell at a glance what each one is?
set -eu
src=$1/sprites
out=$2
mkdir -p "$out"
cols=8 rows=6 cell=170
n=0 page=0 svg=""
start() {
  page=$((page + 1))
  svg="$out/items-$page.svg"
  w=$((cols * cell + 20)) h=$((rows * cell + 60))
  printf '<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="%s" height="%s">\n<rect width="%s" height="%s" fill="#f4efe6"/>\n<text x="16" y="36" font-family="Andika, sans-serif" font-size="26" fill="#3a2a4a">Item pictures, page %s (128 px)</text>\n' \
    "$w" "$h" "$w" "$h" "$page" >"$svg"
}
finish() {
  echo "</svg>" >>"$svg"
  rsvg-convert -o "${svg%.svg}.png" "$svg"
  rm -f "$svg"
  echo "wrote ${svg%.svg}.png"
}
for f in "$src"/*.png; do
  [ $((n % (cols * rows))) -eq 0 ] && { [ -n "$svg" ] && finish; start; }
  i=$((n % (cols * rows)))
  x=$((20 + (i % cols) * cell)) y=$((56 + (i / cols) * cell))
  name=$(basename "$f" .png)
  printf '<rect x="%s" y="%s" width="128" height="128" fill="#ffffff"/><image x="%s" y="%s" width="128" height="128" xlink:href="data:image/png;base64,%s"/>\n<text x="%s" y="%s" font-family="Andika, sans-serif" font-size="18" fill="#3a2a4a">%s</text>\n' \
    "$x" "$y" "$x" "$y" "$(base64 -w0 "$f")" "$x" "$((y + 148))" "$name" >>"$svg"
  n=$((n + 1))
done
[ -n "$svg" ] && finish
