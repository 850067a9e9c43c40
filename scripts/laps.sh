# Phase times for scripts/test.sh and .ci/run (sourced). `lap NAME` appends "NAME WALL CPU"
# (seconds; CPU is the user and system time of the commands run since the last lap) to the
# file ARDENO_TIMES names, if any; `lap_report` prints the sums per phase.
# lap_cpu: the user and system seconds of every command this shell has waited for, into
# lap_cpu_now (`times` runs in this shell, not in a subshell that has no children).
lap_cpu() {
  local f
  f=$(mktemp)
  times >"$f"
  lap_cpu_now=$(tail -n1 "$f" | awk 'function sec(x,  m) { m = x; sub(/m.*/, "", m); sub(/^[0-9]+m/, "", x); sub(/s$/, "", x); return m * 60 + x }
    { printf "%d\n", sec($1) + sec($2) }')
  rm -f "$f"
}
lap_wall=$(date +%s)
lap_cpu
lap_used=$lap_cpu_now
lap() {
  local now
  now=$(date +%s)
  lap_cpu
  [ -z "${ARDENO_TIMES:-}" ] || echo "$1 $((now - lap_wall)) $((lap_cpu_now - lap_used))" >>"$ARDENO_TIMES"
  lap_wall=$now
  lap_used=$lap_cpu_now
}
# Starts the next lap without recording one (the time went to a script that records its own).
lap_skip() {
  lap_wall=$(date +%s)
  lap_cpu
  lap_used=$lap_cpu_now
}
lap_report() {
  echo "----- phase times (seconds; CPU = user + system) -----"
  awk '{ w[$1] += $2; c[$1] += $3; tw += $2; tc += $3; if (!($1 in seen)) { seen[$1] = 1; order[n++] = $1 } }
       END { printf "%-10s %6s %6s\n", "phase", "wall", "CPU";
             for (i = 0; i < n; i++) printf "%-10s %6d %6d\n", order[i], w[order[i]], c[order[i]];
             printf "%-10s %6d %6d\n", "total", tw, tc }' "$ARDENO_TIMES"
}
