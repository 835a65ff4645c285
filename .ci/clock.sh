# Stage clock for .ci/run (sourced): each stage prints its wall time and its
# CPU time (user + system of everything it ran, children included) as it
# ends, and ci_clock_total prints the table at the end. CPU time is what a
# machine with fewer cores pays, whatever else runs beside us.
#   ci_stage NAME        closes the running stage (if any) and opens NAME
#   ci_stage_done        closes the running stage
#   ci_clock_job_begin   (first in a background job) starts that job's clock
#   ci_clock_job FILE    (last in it) records the job's own times: a forked
#                        shell starts its CPU count from nothing
#   ci_clock_take NAME FILE   counts a finished background job as stage NAME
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
ci_clock_credit=0  # ticks of background jobs already counted as stages of their own

ci_stage_done() {
  [[ -n "$ci_clock_name" ]] || return 0
  ci_now_ms
  ci_cpu_ticks
  local wall=$((ci_ms - ci_stage_ms))
  local cpu=$(((ci_ticks - ci_stage_ticks - ci_clock_credit) * 10))
  ci_clock_credit=0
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

ci_clock_job_begin() {
  ci_now_ms
  ci_job_ms=$ci_ms
}

ci_clock_job() {
  ci_now_ms
  ci_cpu_ticks
  echo "$((ci_ms - ci_job_ms)) $ci_ticks" >"$1"
}

ci_clock_take() {
  local wall ticks
  read -r wall ticks <"$2" || return 0
  ci_clock_credit=$((ci_clock_credit + ticks))
  printf '== stage %-18s %9s wall %9s CPU (beside the others)\n' "$1" "$(ci_fmt $wall)" "$(ci_fmt $((ticks * 10)))"
  ci_clock_rows+=("$1 $wall $((ticks * 10)) beside")
}

ci_clock_total() {
  ci_stage_done
  ci_now_ms
  ci_cpu_ticks
  local wall=$((ci_ms - ci_clock_start_ms))
  local cpu=$(((ci_ticks - ci_clock_start_ticks) * 10))
  echo "== stage times (CPU = user + system, children included)"
  local row name w c note
  for row in "${ci_clock_rows[@]}"; do
    read -r name w c note <<<"$row"
    printf '   %-18s %9s wall %9s CPU %s\n' "$name" "$(ci_fmt "$w")" "$(ci_fmt "$c")" "${note:+(beside the others)}"
  done
  printf '   %-18s %9s wall %9s CPU on %s cores\n' "total" "$(ci_fmt $wall)" "$(ci_fmt $cpu)" "$(nproc)"
}
