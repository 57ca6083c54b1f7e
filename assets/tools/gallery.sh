#!/bin/sh
# gallery.sh ASSET_DIR OUT_DIR [SHEET_TOOL]
# Lays every built-in picture out on a few labelled pages and renders them
# with rsvg-convert into OUT_DIR/*.png, for people to look at the art:
#   monsters-1.png, monsters-2.png   every monster with its three faces
#   backgrounds.png, backdrops.png   the six themes
#   scenery-1.png, scenery-2.png     each world's scenery over its backdrop
#   icons.png, options.png           stage icons; option, receptacle and store art
# With SHEET_TOOL (mm_svgsheet), each page also gets a *-game.png twin drawn
# by the game's own picture decoder, to show what the game will draw.
set -eu
src=$1
out=$2
sheet=${3:-}
art=$src/ThemeArt
mkdir -p "$out"
command -v rsvg-convert >/dev/null || { echo "gallery.sh: rsvg-convert is missing (librsvg2-bin)" >&2; exit 1; }

page=""    # the page being written
files=""   # its pictures, in order, for the game-decoder twin

begin() {  # begin NAME WIDTH HEIGHT TITLE
  page="$out/$1.svg"
  files=""
  cat >"$page" <<EOF
<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="$2" height="$3">
<rect width="$2" height="$3" fill="#f4efe6"/>
<text x="24" y="44" font-family="Andika, sans-serif" font-size="30" fill="#3a2a4a">$4</text>
EOF
}

pic() {  # pic FILE X Y W H [LABEL]
  if [ ! -f "$1" ]; then
    echo "gallery.sh: missing $1" >&2
    printf '<rect x="%s" y="%s" width="%s" height="%s" fill="#ff6b6b"/>\n' "$2" "$3" "$4" "$5" >>"$page"
  else
    printf '<image x="%s" y="%s" width="%s" height="%s" xlink:href="data:image/svg+xml;base64,%s"/>\n' \
      "$2" "$3" "$4" "$5" "$(base64 -w0 "$1")" >>"$page"
    files="$files $1"
  fi
  if [ $# -ge 6 ]; then
    printf '<text x="%s" y="%s" font-family="Andika, sans-serif" font-size="18" fill="#3a2a4a">%s</text>\n' \
      "$2" "$(($3 + $5 + 20))" "$6" >>"$page"
  fi
}

finish() {  # finish COLUMNS CELL   (the twin's layout)
  echo "</svg>" >>"$page"
  rsvg-convert -o "${page%.svg}.png" "$page"
  if [ -n "$sheet" ]; then
    # shellcheck disable=SC2086
    "$sheet" "${page%.svg}-game.png" "$1" "$2" $files
  fi
  rm -f "$page"
  echo "wrote ${page%.svg}.png"
}

themes="water cave forest moor sky winter"
monsters="ack bood caga dindow elp frug grimp hender ippa jig ko laz marf nim obb pesh quamp rikken thup urg vorp wibbin xar yeep zababa"

# Monsters: three per row, neutral / happy / sad side by side.
n=0
for m in $monsters; do
  if [ $((n % 15)) -eq 0 ]; then
    [ $n -gt 0 ] && finish 9 160
    begin "monsters-$((n / 15 + 1))" 1530 1110 "Monsters (neutral, happy, sad)"
  fi
  k=$((n % 15))
  x=$((20 + (k % 3) * 505))
  y=$((70 + (k / 3) * 205))
  pic "$art/Monsters/$m/neutral.svg" $x $y 160 160 "$m"
  pic "$art/Monsters/$m/happy.svg" $((x + 165)) $y 160 160
  pic "$art/Monsters/$m/sad.svg" $((x + 330)) $y 160 160
  n=$((n + 1))
done
finish 9 160

for kind in Backgrounds StageBackdrops; do
  begin "$(echo $kind | tr 'A-Z' 'a-z' | sed 's/stagebackdrops/backdrops/')" 1340 1290 "$kind"
  i=0
  for t in $themes; do
    pic "$art/$kind/$t.svg" $((20 + (i % 2) * 660)) $((70 + (i / 2) * 405)) 640 360 "$t"
    i=$((i + 1))
  done
  finish 2 640
done

# World scenery over the backdrop of the world's theme (world n has theme
# n-1 mod 6 in the order above; docs/assets.md).
for p in 1 2; do
  begin "scenery-$p" 1990 1290 "World scenery over its backdrop"
  i=0
  first=$(((p - 1) * 16 + 1))
  last=$((p * 16)); [ $last -gt 25 ] && last=25
  w=$first
  while [ $w -le $last ]; do
    t=$(echo $themes | cut -d' ' -f$(((w - 1) % 6 + 1)))
    ww=$(printf "%02d" $w)
    x=$((20 + (i % 4) * 492)); y=$((70 + (i / 4) * 300))
    pic "$art/StageBackdrops/$t.svg" $x $y 480 270
    pic "$art/WorldScenery/world$ww.svg" $x $y 480 270 "world $w ($t)"
    i=$((i + 1)); w=$((w + 1))
  done
  finish 4 480
done

begin icons 1640 1300 "Stage icons: one row per game (themes water..winter, or monsters a..z)"
y=70
for g in Match Pair Fill TrueOrFalse; do
  i=0
  for t in $themes; do pic "$art/Icons/$g/$t.svg" $((20 + i * 135)) $y 120 120 "$g"; i=$((i + 1)); done
  y=$((y + 155))
done
i=0
for g in Build Identify Sorting; do pic "$art/Icons/$g.svg" $((20 + i * 135)) $y 120 120 "$g"; i=$((i + 1)); done
y=$((y + 155))
i=0
for m in $monsters; do
  pic "$art/Icons/Collect/$m.svg" $((20 + (i % 12) * 135)) $((y + (i / 12) * 155)) 120 120 "$m"
  i=$((i + 1))
done
finish 12 120

begin options 1640 1200 "Option art (matching, pairing, building, collection), receptacles, store pictures"
i=0
for t in $themes; do pic "$art/Options/Matching/$t.svg" $((20 + i * 135)) 70 120 120 "match $t"; i=$((i + 1)); done
i=0
for t in $themes; do pic "$art/Options/Pairing/$t.svg" $((20 + i * 135)) 225 100 133 "pair $t"; i=$((i + 1)); done
pic "$art/Options/Building/tile.svg" $((20 + 6 * 135)) 225 120 120 "build tile"
i=0
for w in $(seq 1 25); do
  ww=$(printf "%02d" $w)
  pic "$art/Options/Collection/world$ww.svg" $((20 + (i % 12) * 135)) $((400 + (i / 12) * 150)) 120 120 "world $w"
  i=$((i + 1))
done
i=0
for r in water cave moor sky winter; do pic "$art/Receptacles/$r.svg" $((20 + i * 135)) 860 120 120 "$r"; i=$((i + 1)); done
for it in marble lockGold backpack; do pic "$src/Items/$it.svg" $((20 + i * 135)) 860 120 120 "$it"; i=$((i + 1)); done
finish 12 120
