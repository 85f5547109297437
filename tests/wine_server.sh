#!/usr/bin/env bash
# wine_server.sh start|stop WINE WINESERVER: one Wine server for a whole test run,
# in the Wine prefix that the environment names.
#
# Left to itself the server exits whenever no Windows process has run for a few
# seconds, and a process that starts just as it exits loses its connection ("wine
# client error") and writes nothing. A persistent server, with Wine's own services
# started here, lives until stop.
set -u
wine=$2 wineserver=$3

case $1 in
start)
    log=$(mktemp)
    trap 'rm -f "$log"' EXIT
    # A server left in the prefix cannot be made persistent anew, so it is ended
    # first: the build's own, which would exit by itself in a few seconds, or the
    # persistent one of a run that was interrupted, which never would. The new
    # one needs the prefix's directory; wineboot fills it in if it is new, and
    # starts the services. The server and the services keep the streams they are
    # started with, which ctest would wait on: they get a log file, shown if the
    # start fails.
    if ! { mkdir -p "$WINEPREFIX" && { "$wineserver" -k || true; } && "$wineserver" -w &&
        "$wineserver" -p && "$wine" wineboot; } </dev/null >"$log" 2>&1; then
        cat "$log"
        exit 1
    fi
    ;;
stop)
    "$wineserver" -k
    ;;
esac
