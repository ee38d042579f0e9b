#!/usr/bin/env bash
# Times every command that reads a hostile file, as its own process, with its
# peak memory (GNU time's "Maximum resident set size"): median and range of RUNS
# runs (default 5). Each command is stopped after 120 s.
#   bench/reliability/hostile.sh LUDORA GEN_HOSTILE GEN_CATALOGUE [RUNS]
# e.g. bench/reliability/hostile.sh build/src/ludora build/bench/ludora-gen-hostile \
#        build/bench/ludora-gen-catalogue
set -uo pipefail
ludora=$(realpath "$1"); gen=$(realpath "$2"); gencat=$(realpath "$3"); runs=${4:-5}
work=$(mktemp -d); trap 'rm -rf "$work"' EXIT
"$gen" "$work/files" >/dev/null

# One command, RUNS times: "label  median s (min-max)  median MB (min-max)  exit codes".
measure() {
  local label=$1; shift
  local times=() mems=() codes=()
  for ((i = 0; i < runs; i++)); do
    [ -n "${PREPARE:-}" ] && eval "$PREPARE"
    /usr/bin/time -f '%e %M' -o "$work/time" timeout 120 "$@" >/dev/null 2>&1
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
  measure "jpeg-info --scale 8 $f" "$ludora" jpeg-info "$work/files/$f" --scale 8
done
