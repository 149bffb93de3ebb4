#!/usr/bin/env bash
# Two players on one server as separate processes, as the README's commands play it: the relay
# on a free port (it ends when its last room empties), then the host, then the joiner a second
# later, each with a data folder of its own. Both game processes must exit 0, and afterwards
# the host's world file must hold both players' profiles as each saved them.
#   two_players_test.sh ZSURV ZSURV_RELAY ZSURV_SAVE ASSETS_DIR
set -uo pipefail

zsurv=$1 relay=$2 save=$3 assets=$4
work=$(mktemp -d "${TMPDIR:-/tmp}/zsurv-two-players-XXXXXX")
pids=()

cleanup() {
  for pid in "${pids[@]}"; do
    kill "$pid" 2>/dev/null
  done
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*"
  for log in relay host join; do
    if [ -f "$work/$log.log" ]; then
      echo "---- $log ----"
      tail -n 40 "$work/$log.log"
    fi
  done
  exit 1
}

"$relay" --port 0 --exit-when-empty --quiet >"$work/relay.log" 2>&1 &
relay_pid=$!
pids+=("$relay_pid")
port=
for _ in $(seq 100); do
  port=$(sed -n 's/.*listening on port \([0-9][0-9]*\).*/\1/p' "$work/relay.log")
  [ -n "$port" ] && break
  sleep 0.05
done
[ -n "$port" ] || fail "the relay did not say its port"

play() {  # NAME SCRIPT
  "$zsurv" run --realtime --relay "127.0.0.1:$port" --data-dir "$work/$1" \
    --script "$assets/scripts/$2" >"$work/$1.log" 2>&1
}

play host host.txt &
host_pid=$!
pids+=("$host_pid")
sleep 1
play join join.txt &
join_pid=$!
pids+=("$join_pid")

wait "$join_pid" || fail "the joiner exited with $?"
wait "$host_pid" || fail "the host exited with $?"
# The relay ends by itself once the host has left its room.
for _ in $(seq 100); do
  kill -0 "$relay_pid" 2>/dev/null || break
  sleep 0.1
done
kill -0 "$relay_pid" 2>/dev/null && fail "the relay still runs after the last room emptied"

world="$work/host/savegame/Outpost.save"
[ -f "$world" ] || fail "the host has no world file $world"
dump=$("$save" dump "$world") || fail "the host's world file does not read"
# The lines of one player's profile in the dump, up to the next profile.
profile_of() {
  awk -v id="\"playerId\": \"$1\"" 'index($0, id) { on = 1; next } /"playerId"/ { on = 0 } on' \
    <<<"$dump"
}
# Each saved what its script gave it: the host three pieces of wood, the joiner two bandages.
for pair in HostPlayer:wood JoinPlayer:bandage; do
  name=${pair%%:*} item=${pair#*:}
  profile=$(profile_of "$name")
  [ -n "$profile" ] || fail "the world file has no profile of $name"
  grep -q "\"$item\"" <<<"$profile" || fail "$name's profile holds no $item"
done
echo "two players met; the host's world holds both profiles"
