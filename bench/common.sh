# Shared by the comparison scripts: sourced, not run.

# release_program <name> [given path]: prints the given path, or the program of that name in a build folder
# of this checkout configured as Release; fails with a hint when there is none.
release_program() {
  local name=$1 given=${2:-} root cache folder
  root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
  if [[ -z $given ]]; then
    for cache in "$root"/build*/CMakeCache.txt; do
      folder=$(dirname "$cache")
      if grep -q '^CMAKE_BUILD_TYPE:STRING=Release$' "$cache" && [[ -x $folder/bench/$name ]]; then
        given=$folder/bench/$name
        break
      fi
    done
  fi
  if [[ -z $given || ! -x $given ]]; then
    echo "No release-built $name found; build one with -DCMAKE_BUILD_TYPE=Release or pass its path." >&2
    return 1
  fi
  echo "$given"
}

# median: the median of the numbers on standard input, one a line.
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# timed <times file> <command...>: flushes what earlier runs wrote (neither side pays for the other's dirty
# pages), runs the command, appends "<seconds> <peak KiB>" to the file, then calls the script's own after_run
# to remove what the command wrote.
# Times the commands in the arrays named $1 and $2 $runs times each, taking turns (the one that goes first
# alternates), into ours.times and tool.times.
timed_pair() {
  local -n first=$1 second=$2
  local i
  rm -f ours.times tool.times
  for ((i = 0; i < runs; i++)); do
    if ((i % 2 == 0)); then
      timed ours.times "${first[@]}"
      timed tool.times "${second[@]}"
    else
      timed tool.times "${second[@]}"
      timed ours.times "${first[@]}"
    fi
  done
}

timed() {
  local out=$1 start
  shift
  sync
  start=$EPOCHREALTIME
  /usr/bin/time -f '%M' -o rss "$@" > /dev/null
  echo "$(awk -v a="$start" -v b="$EPOCHREALTIME" 'BEGIN { print b - a }') $(cat rss)" >> "$out"
  after_run
}
