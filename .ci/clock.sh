# Stage clock for .ci/run (sourced): each stage prints its wall time and its
# CPU time (user + system of everything it ran, children included) as it
# ends, and ci_clock_total prints the table at the end. CPU time is what a
# machine with fewer cores pays, whatever else runs beside us.
#   ci_stage NAME        closes the running stage (if any) and opens NAME
#   ci_stage_done        closes the running stage
#   ci_beside NAME LOG COMMAND...
#                        runs COMMAND beside the stages, output in LOG; its
#                        CPU is its own row, never part of a stage's
#   ci_beside_wait NAME  waits for it: its status, its row in the table
#   ci_beside_kill NAME  ends it (a failed run)
#   ci_clock_total       closes the running stage and prints the table

# CPU hundredths of a second of this shell and its reaped children, read
# from /proc in this very shell (a command substitution would fork one that
# has reaped nothing): sets ci_ticks.
ci_cpu_ticks() {
  local stat rest
  read -r stat </proc/$BASHPID/stat
  rest="${stat##*) }"  # the fields after the command name
  local -a f
  read -r -a f <<<"$rest"
  # utime stime cutime cstime are fields 14-17, here 11-14 (from 0).
  ci_ticks=$((f[11] + f[12] + f[13] + f[14]))
}

ci_now_ms() {  # sets ci_ms
  local t="${EPOCHREALTIME/./}"
  ci_ms=$((t / 1000))
}

ci_fmt() {  # milliseconds -> 12m03s
  local s=$((($1 + 500) / 1000))
  printf '%dm%02ds' $((s / 60)) $((s % 60))
}

ci_now_ms
ci_cpu_ticks
ci_clock_start_ms=$ci_ms
ci_clock_start_ticks=$ci_ticks
ci_clock_rows=()
ci_clock_name=""
ci_clock_beside_ticks=0  # CPU of the jobs beside the stages, in no stage's count
declare -A ci_beside_log

ci_stage_done() {
  [[ -n "$ci_clock_name" ]] || return 0
  ci_now_ms
  ci_cpu_ticks
  local wall=$((ci_ms - ci_stage_ms))
  local cpu=$(((ci_ticks - ci_stage_ticks) * 10))
  printf '== stage %-18s %9s wall %9s CPU\n' "$ci_clock_name" "$(ci_fmt $wall)" "$(ci_fmt $cpu)"
  ci_clock_rows+=("$ci_clock_name $wall $cpu")
  ci_clock_name=""
}

ci_stage() {
  ci_stage_done
  ci_clock_name="$1"
  ci_now_ms
  ci_cpu_ticks
  ci_stage_ms=$ci_ms
  ci_stage_ticks=$ci_ticks
  echo "== stage $1"
}

# A job beside the stages runs as a grandchild: its parent subshell ends at
# once, so this shell never reaps it and its CPU never enters a stage's
# count (a child reaped in the middle of a stage would be charged to that
# stage). The job records its own wall and CPU time and its status.
ci_beside() {
  local name="$1" log="$2"
  shift 2
  rm -f "$log.ci-clock" "$log.ci-pid"
  (
    (
      echo "$BASHPID" >"$log.ci-pid"
      ci_now_ms
      local began=$ci_ms status=0
      "$@" >"$log" 2>&1 || status=$?
      ci_now_ms
      ci_cpu_ticks
      echo "$status $((ci_ms - began)) $ci_ticks" >"$log.ci-clock.new"
      mv "$log.ci-clock.new" "$log.ci-clock"
    ) &
  )
  ci_beside_log[$name]="$log"
}

ci_beside_wait() {
  local log="${ci_beside_log[$1]}" status wall ticks
  until [[ -f "$log.ci-clock" ]]; do sleep 1; done
  read -r status wall ticks <"$log.ci-clock"
  unset "ci_beside_log[$1]"
  ci_clock_beside_ticks=$((ci_clock_beside_ticks + ticks))
  printf '== stage %-18s %9s wall %9s CPU (beside the others)\n' "$1" "$(ci_fmt "$wall")" "$(ci_fmt $((ticks * 10)))"
  ci_clock_rows+=("$1 $wall $((ticks * 10)) beside")
  return "$status"
}

ci_beside_kill() {
  local log="${ci_beside_log[$1]:-}" pid
  [[ -n "$log" && -f "$log.ci-pid" ]] || return 0
  read -r pid <"$log.ci-pid"
  ci_kill_tree "$pid"
}

ci_kill_tree() {  # a process and everything it started, children first
  local child
  for child in $(pgrep -P "$1" 2>/dev/null); do ci_kill_tree "$child"; done
  kill "$1" 2>/dev/null || true
}

ci_clock_total() {
  ci_stage_done
  ci_now_ms
  ci_cpu_ticks
  local wall=$((ci_ms - ci_clock_start_ms))
  local cpu=$(((ci_ticks - ci_clock_start_ticks + ci_clock_beside_ticks) * 10))
  echo "== stage times (CPU = user + system, children included)"
  local row name w c note
  for row in "${ci_clock_rows[@]}"; do
    read -r name w c note <<<"$row"
    printf '   %-18s %9s wall %9s CPU %s\n' "$name" "$(ci_fmt "$w")" "$(ci_fmt "$c")" "${note:+(beside the others)}"
  done
  printf '   %-18s %9s wall %9s CPU on %s cores\n' "total" "$(ci_fmt $wall)" "$(ci_fmt $cpu)" "$(nproc)"
}
