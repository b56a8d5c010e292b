#!/bin/sh
# Plays a replay script under valgrind's memcheck: any invalid access, use
# of uninitialised memory or definite leak fails the run.
#   valgrind_replay.sh REPLAY-TOOL SCRIPT SUPPRESSIONS
set -eu
tool=$1 script=$2 suppressions=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
status=0
QT_QPA_PLATFORM=offscreen valgrind --quiet --error-exitcode=99 --leak-check=full \
    --errors-for-leak-kinds=definite --show-leak-kinds=definite --num-callers=30 \
    --suppressions="$suppressions" --gen-suppressions=all \
    "$tool" < "$script" > dumps.txt || status=$?
[ "$status" -eq 0 ] || { echo "valgrind_replay.sh: status $status" >&2; exit 1; }
dumps=$(wc -l < dumps.txt)
[ "$dumps" -eq "$(grep -c '^dump$' "$script")" ] || { echo "valgrind_replay.sh: $dumps dumps" >&2; exit 1; }
for picture in $(sed -n 's/^shot //p' "$script"); do
    [ -s "$picture" ] || { echo "valgrind_replay.sh: no $picture" >&2; exit 1; }
done
echo "memcheck clean: $(wc -l < "$script") script lines, $dumps dumps"
