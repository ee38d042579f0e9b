#!/usr/bin/env bash
# Times every command that reads a hostile file, as its own process, with its
# peak memory (GNU time's "Maximum resident set size"): median and range of RUNS
# runs (default 5). Each command is stopped after TIMEOUT s (default 120) and
# may take at most MEMORY_KB of address space (default 8 GB: the program before
# its bound read /dev/zero until memory ran out). ONLY=tables|pictures|vps
# runs one part; DRIP=1 adds vps-update against a local server sending a byte a
# second (python3), which takes up to a minute per run.
#   bench/reliability/hostile.sh LUDORA GEN_HOSTILE GEN_CATALOGUE [RUNS]
# e.g. bench/reliability/hostile.sh build/src/ludora build/bench/ludora-gen-hostile \
#        build/bench/ludora-gen-catalogue
# LUDORA may be another build of the program (an older commit) for the figures
# before a change; the files come from GEN_HOSTILE either way.
set -uo pipefail
ludora=$(realpath "$1"); gen=$(realpath "$2"); gencat=$(realpath "$3"); runs=${4:-5}
timeout_s=${TIMEOUT:-120}; memory_kb=${MEMORY_KB:-8388608}; only=${ONLY:-}
work=$(mktemp -d); trap 'rm -rf "$work"' EXIT
"$gen" "$work/files" >/dev/null

# One command, RUNS times: "label  median s (min-max)  median MB (min-max)  exit codes".
measure() {
  local label=$1; shift
  local times=() mems=() codes=()
  for ((i = 0; i < runs; i++)); do
    [ -n "${PREPARE:-}" ] && eval "$PREPARE"
    (ulimit -v "$memory_kb"; exec /usr/bin/time -f '%e %M' -o "$work/time" timeout -s KILL "$timeout_s" "$@") \
      >/dev/null 2>&1
    codes+=($?)
    read -r t m < <(tail -1 "$work/time")
    times+=("$t"); mems+=("$m")
  done
  python3 - "$label" "${times[*]}" "${mems[*]}" "${codes[*]}" <<'PY'
import statistics, sys
label, t, m, c = sys.argv[1], [float(x) for x in sys.argv[2].split()], [int(x) / 1024 for x in sys.argv[3].split()], sys.argv[4]
print(f"{label:<44} {statistics.median(t):7.2f} s ({min(t):.2f}-{max(t):.2f})  "
      f"{statistics.median(m):7.0f} MB ({min(m):.0f}-{max(m):.0f})  exit {c}")
PY
}

for f in deep-chain.vpt wide.vpt wide-game.vpt shared-chain.vpt; do
  [ -n "$only" ] && [ "$only" != tables ] && break
  file="$work/files/$f"
  measure "info $f" "$ludora" info "$file"
  measure "info --json $f" "$ludora" info "$file" --json
  # A scan of a folder holding only the file, into a fresh catalogue each run.
  PREPARE="rm -rf '$work/s' && mkdir -p '$work/s/tables' && cp '$file' '$work/s/tables/' && '$gencat' '$work/s' 0 >/dev/null" \
    measure "scan (folder with $f)" "$ludora" --data-dir "$work/s" scan "$work/s/tables"
  # update-from-vpt over a catalogue whose one row is the file.
  rm -rf "$work/u" && mkdir -p "$work/u/tables" && cp "$file" "$work/u/tables/" && "$gencat" "$work/u" 0 >/dev/null
  sqlite3 "$work/u/pinball.mdb" "INSERT INTO Tables (DisplayName, FileName, DateAdded) VALUES ('x', '$work/u/tables/$f', '2024-01-01 00:00:00')"
  measure "update-from-vpt (row with $f)" "$ludora" --data-dir "$work/u" update-from-vpt
done
for f in huge-claim.jpg scan-bomb.jpg; do
  [ -n "$only" ] && [ "$only" != pictures ] && break
  measure "jpeg-info --scale 8 $f" "$ludora" jpeg-info "$work/files/$f" --scale 8
done
if [ -z "$only" ] || [ "$only" = pictures ]; then
  measure "jpeg-info grey-9400.jpg" "$ludora" jpeg-info "$work/files/grey-9400.jpg"
  measure "jpeg-info --scale 2 grey-9400.jpg" "$ludora" jpeg-info "$work/files/grey-9400.jpg" --scale 2
fi

# Hostile VPS databases: each command that reads one, on a catalogue of one
# identified table (vps-pictures reads the file the VPSDB setting names).
if [ -z "$only" ] || [ "$only" = vps ]; then
  mkfifo "$work/files/vps-fifo.json"
  rm -rf "$work/v" && mkdir -p "$work/v" && "$gencat" "$work/v" 0 >/dev/null
  sqlite3 "$work/v/pinball.mdb" "INSERT INTO Tables (DisplayName, FileName, DateAdded, VPSGameID, VPSTableID) \
    VALUES ('Firepower', '/t/Firepower.vpx', '2024-01-01 00:00:00', 'g1', 't1')"
  for f in vps-good.json vps-huge-numbers.json vps-fifo.json /dev/zero vps-sparse-1g.json; do
    case "$f" in /*) db=$f ;; *) db="$work/files/$f" ;; esac
    name=$(basename "$f")
    measure "identify --vpsdb $name" "$ludora" --data-dir "$work/v" identify --vpsdb "$db"
    measure "vps-updates --vpsdb $name" "$ludora" --data-dir "$work/v" vps-updates --vpsdb "$db"
    mkdir -p "$work/v/config/LUDORA"
    printf '[General]\nVPSDB=%s\n' "$db" >"$work/v/config/LUDORA/LUDORA.ini"
    XDG_CONFIG_HOME="$work/v/config" measure "vps-pictures (VPSDB=$name)" "$ludora" --data-dir "$work/v" vps-pictures
    rm -f "$work/v/config/LUDORA/LUDORA.ini"
  done
fi

# vps-update against a server that sends a byte a second (DRIP=1).
if [ "${DRIP:-0}" = 1 ]; then
  python3 - "$work/port" <<'PY' &
import http.server, socketserver, sys, time
class Drip(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        self.send_response(200)
        body = b"1999999999999" if self.path.endswith("lastUpdated.json") else None
        self.send_header("Content-Length", str(len(body)) if body else "4000000")
        self.end_headers()
        if body:
            self.wfile.write(body); return
        try:
            for _ in range(4000000):
                self.wfile.write(b" "); self.wfile.flush(); time.sleep(1)
        except OSError:
            pass
    def log_message(self, *a): pass
socketserver.ThreadingTCPServer.allow_reuse_address = True
with socketserver.ThreadingTCPServer(("127.0.0.1", 0), Drip) as s:
    open(sys.argv[1], "w").write(str(s.server_address[1]))
    s.serve_forever()
PY
  server=$!
  while [ ! -s "$work/port" ]; do sleep 0.1; done
  rm -rf "$work/d" && mkdir -p "$work/d" && "$gencat" "$work/d" 0 >/dev/null
  measure "vps-update (server sends 1 byte/s)" "$ludora" --data-dir "$work/d" vps-update \
    --url "http://127.0.0.1:$(cat "$work/port")/vps-db/db/vpsdb.json"
  kill "$server"
fi
