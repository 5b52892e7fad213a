#!/usr/bin/env bash
# Peak memory and worst frame of the game when the house-advert feed and the more-games feed each
# list 50 pictures at the
# largest size the caps allow (4096x4096, each PNG under 4 MiB): a local host serves the feed and a
# second local server the pictures, on free loopback ports; the bot plays while they download, are
# stored and shown. Prints one line per front end: headless (peak resident memory), and the window
# under a virtual X display with Mesa's software renderer (peak memory and frame figures).
#   bench/picture-feed.sh [SECONDS] [BUILD]   WINDOW=0: headless only
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-150}
build=${2:-build/release}
game=$build/app/skypaw
host=$build/tools/skypaw-adhost
for b in "$game" "$host"; do
    [[ -x $b ]] || { echo "no $b: build the release tree first" >&2; exit 1; }
done
pictures=${TMPDIR:-/tmp}/skypaw-picture-feed-50
work=$(mktemp -d)
pids=()
trap 'for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; rm -rf "$work"' EXIT

# The pictures, made once and kept: a strip of noise and bands of colour, so each PNG comes near
# its cap (4 MiB) without passing it.
/usr/bin/python3 - "$pictures" <<'EOF'
import os, random, struct, sys, zlib
folder = sys.argv[1]
os.makedirs(folder, exist_ok=True)
side = 4096
def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
for i in range(50):
    path = os.path.join(folder, "p%d.png" % i)
    if os.path.exists(path):
        continue
    packer = zlib.compressobj(6)
    parts = []
    noise = random.Random(i)
    for y in range(side):
        if y < 236:  # noise, so the file comes near its cap
            row = b"\0" + noise.randbytes(side * 4)
        else:
            row = bytearray([0])
            for band in range(side // 256):
                row += bytes([(i * 37 + (y // 256) * 40) & 255, (band * 30) & 255, 120, 255]) * 256
        parts.append(packer.compress(bytes(row)))
    parts.append(packer.flush())
    png = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", side, side, 8, 6, 0, 0, 0))
           + chunk(b"IDAT", b"".join(parts)) + chunk(b"IEND", b""))
    assert len(png) < 4 << 20
    with open(path + ".part", "wb") as f:
        f.write(png)
    os.rename(path + ".part", path)
EOF

# The pictures' server: its port on the first line.
/usr/bin/python3 -u - "$pictures" >"$work/pictures.port" 2>/dev/null <<'EOF' &
import functools, http.server, sys
handler = functools.partial(http.server.SimpleHTTPRequestHandler, directory=sys.argv[1])
handler.log_message = lambda *a: None
server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
print(server.server_address[1])
server.serve_forever()
EOF
pids+=($!)
for _ in $(seq 100); do [[ -s $work/pictures.port ]] && break; sleep 0.1; done
picture_port=$(head -n 1 "$work/pictures.port")

{
    echo '<?xml version="1.0" encoding="us-ascii"?>'
    echo '<adverts>'
    echo '  <container slotid="showingHouseAds"/>'
    slots=(menu_a menu_b menuFallBack gameover gameoverFallBack)
    for i in $(seq 0 49); do
        echo "  <ad updatetime=\"1\" slotid=\"${slots[$((i % 5))]}\" adurl=\"com.skypaw.kittydash\" imgurl=\"http://127.0.0.1:$picture_port/p$i.png\" hd=\"true\" x=\"\" y=\"\" active=\"1\"/>"
    done
    echo '</adverts>'
} >"$work/feed.xml"

# The more-games feed lists them too, a tile each.
{
    printf '{"slots":['
    for i in $(seq 0 49); do
        ((i)) && printf ','
        printf '{"hd":true,"active":true,"defaultad":false,"updatetime":1,"x":0,"y":0,"slotid":"moregames","adurl":"com.skypaw.game%d","imgurl":"http://127.0.0.1:%s/p%d.png"}' "$i" "$picture_port" "$i"
    done
    printf ']}'
} >"$work/moregames.json"

"$host" --port 0 --region outside --feed "$work/feed.xml" --moregames "$work/moregames.json" >"$work/host.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do [[ -s $work/host.log ]] && break; sleep 0.1; done
host_port=$(head -n 1 "$work/host.log")
sed "s#http://127.0.0.1:8765#http://127.0.0.1:$host_port#g" assets/Keys.json >"$work/Keys.json"

run() {  # LABEL COMMAND...
    local label=$1
    shift
    rm -rf "$work/data"
    /usr/bin/time -f "%M" -o "$work/peak" "$@" --autoplay --realtime --seconds "$seconds" --seed 1 \
        --keys "$work/Keys.json" --data-dir "$work/data" >"$work/out" 2>"$work/err" || true
    local adverts tiles
    adverts=$(find "$work/data/HouseAds" -type f 2>/dev/null | grep -vc '\.xml$' || true)
    tiles=$(find "$work/data/MoreGames" -type f 2>/dev/null | grep -vc '\.json$' || true)
    echo "$label: peak_rss_mb=$(($(cat "$work/peak") / 1024)) adverts_stored=$adverts" \
        "tiles_stored=$tiles $(tail -n 1 "$work/out")"
}

run headless "$game" --headless
if [[ ${WINDOW:-1} != 0 ]]; then
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$work/display" >/dev/null 2>&1 &
    pids+=($!)
    for _ in $(seq 100); do [[ -s $work/display ]] && break; sleep 0.1; done
    display=$(tr -d '[:space:]' <"$work/display")
    run window env DISPLAY=:"$display" LIBGL_ALWAYS_SOFTWARE=1 GALLIUM_DRIVER=llvmpipe \
        LP_NUM_THREADS=2 SDL_AUDIODRIVER=dummy taskset -c 0,1 "$game" --frame-stats
fi
