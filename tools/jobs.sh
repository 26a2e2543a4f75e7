#!/usr/bin/env bash
# Prints how many compile or test jobs to run at once: one a core, but no more than the gigabytes of
# memory free (the heaviest test files take about 1 GB each to compile), and at least one.
cores=$(nproc)
mem_gb=$(awk '/^MemAvailable:/ { print int($2 / 1048576) }' /proc/meminfo 2>/dev/null)
jobs=$cores
[ -n "$mem_gb" ] && [ "$mem_gb" -lt "$jobs" ] && jobs=$mem_gb
[ "$jobs" -lt 1 ] && jobs=1
echo "$jobs"
