#!/bin/bash
# Starts an MPI job, waits until its ranks run, then stops it from outside, and prints the
# job's exit status. Used by the distributed failure tests.
#
#   stop_job.sh kill RANK COMMAND...   SIGKILL the process of rank RANK (a rank dying)
#   stop_job.sh term 0    COMMAND...   SIGTERM mpirun itself (Ctrl-C, a batch system's stop)
#
# COMMAND is the mpirun command line. The job is bounded: one still running 60 s after its
# start is stopped, and its status is then 124.
set -u
mode=$1 rank=$2
shift 2
timeout -k 5 60 "$@" &
bound=$!

# mpirun is the child of timeout, the ranks are mpirun's children; rank R carries
# OMPI_COMM_WORLD_RANK=R in its environment.
launcher="" target=""
for _ in $(seq 1 400); do
  [ -z "$launcher" ] && launcher=$(pgrep -P "$bound" | head -n 1)
  if [ -n "$launcher" ]; then
    for child in $(pgrep -P "$launcher"); do
      if tr '\0' '\n' < "/proc/$child/environ" 2>/dev/null |
          grep -qx "OMPI_COMM_WORLD_RANK=$rank"; then
        target=$child
      fi
    done
  fi
  [ -n "$target" ] && break
  sleep 0.05
done
if [ -z "$target" ]; then
  echo "rank $rank never started" >&2
  kill -KILL "$bound" 2>/dev/null
  wait "$bound"
  echo 125
  exit 0
fi
sleep 1  # let the ranks get into their work
if [ "$mode" = kill ]; then
  kill -KILL "$target"
else
  kill -TERM "$launcher"
fi
wait "$bound"
echo "$?"
