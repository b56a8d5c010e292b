# Shared by the benchmark's scripts (sourced): private X servers, CPU
# readings, the probes' reports and the table of figures. Expects $work
# (a private folder) and appends the X servers it starts to $servers.

# A private X server; sets xpid and xdisplay.
start_x() {
    fd_file=$work/display.$#.$(date +%s%N)
    Xvfb -displayfd 3 -screen 0 2048x2048x24 -nolisten tcp 3>"$fd_file" >/dev/null 2>&1 &
    xpid=$!
    servers="$servers $xpid"
    while [ ! -s "$fd_file" ]; do sleep 0.05; done
    xdisplay=:$(cat "$fd_file")
}
stop_x() { kill "$1" 2>/dev/null || true; wait "$1" 2>/dev/null || true; }

# CPU time of a running process in nanoseconds, all its threads together;
# nothing once it has ended. Only for processes that outlive the reading
# (X servers, window managers, a probe in the middle of its flight): the
# shell reaps a child that has ended while it runs a later command, and
# its figures are gone with it. A probe reports its own (cpu_ms).
hz=$(getconf CLK_TCK)
cpu_ns() {
    sed 's/.*) //' /proc/"$1"/stat 2>/dev/null | awk -v hz="$hz" '{ printf "%.0f\n", ($12 + $13) * 1e9 / hz }'
}
# The same of its main thread alone (the GUI thread of a Qt program).
main_thread_cpu_ns() {
    sed 's/.*) //' /proc/"$1"/task/"$1"/stat 2>/dev/null | awk -v hz="$hz" '{ printf "%.0f\n", ($12 + $13) * 1e9 / hz }'
}
now_ns() { date +%s%N; }
# A value from a probe's key=value report.
value() { awk -F= -v k="$2" '$1 == k { v = $2 } END { print v }' "$1"; }
# min median max of the numbers given.
spread() {
    printf '%s\n' "$@" | sort -g | awk '{ a[NR] = $1 } END { printf "%s %s %s\n", a[1], a[int((NR + 1) / 2)], a[NR] }'
}
calc() { awk "BEGIN { printf \"%.${2:-2}f\", $1 }"; }
# A / B, or nothing where B is nought (an idle X server over a short span).
ratio() { awk "BEGIN { if (($2) != 0) printf \"%.3f\", ($1) / ($2) }"; }
# "× min / median / max" of the numbers given, or n/a for none.
times_spread() { if [ $# -gt 0 ]; then set -- $(spread "$@"); echo "× $1 / $2 / $3"; else echo n/a; fi; }
wait_for() { # FILE KEY: until the probe has written KEY
    n=0
    until grep -q "^$2=" "$1" 2>/dev/null; do
        sleep 0.1; n=$((n + 1))
        [ "$n" -lt 600 ] || { echo "$(basename "$0"): no $2 from a probe" >&2; exit 1; }
    done
}

# figure | game | floor | ratio or difference | target | met, into $rows
row() { printf '%s|%s|%s|%s|%s|%s\n' "$@" >> "$rows"; }
met() { awk "BEGIN { print ($1) ? \"yes\" : \"NO\" }"; }
three() { echo "$1 / $2 / $3"; }
print_table() { # ROWS_FILE
    awk -F'|' '
        BEGIN { printf "| %-50s | %13s | %13s | %-32s | %-14s | %-3s |\n", "figure", "game", "floor", "comparison (min / median / max)", "target", "met"
                printf "|%s|%s|%s|%s|%s|%s|\n", "----------------------------------------------------", "--------------:", "--------------:", "----------------------------------", "----------------", "-----" }
        { printf "| %-50s | %13s | %13s | %-32s | %-14s | %-3s |\n", $1, $2, $3, $4, $5, $6 }' "$1"
}
