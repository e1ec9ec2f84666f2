#!/usr/bin/env bash
# Installs what is missing, builds the eight programs and fil for the browser with their site
# (build/web/site), and serves the site on this machine until Ctrl+C.
# Usage: scripts/web.sh [port]      (8000 unless another from 1024 to 65535 is given)
set -euo pipefail
racine=$(cd "$(dirname "$0")/.." && pwd)
port=${1:-8000}
case "$port" in
  ''|*[!0-9]*) echo "web.sh: the port must be a number from 1024 to 65535, not '$port'." >&2; sed -n 4p "$0" >&2; exit 64 ;;
esac
# Ports end at 65535 (a larger number would not be the port asked for), and those below 1024 are
# the system's.
if [ ${#port} -gt 5 ] || [ "$((10#$port))" -lt 1024 ] || [ "$((10#$port))" -gt 65535 ]; then
  echo "web.sh: the port must be a number from 1024 to 65535, not '$port'." >&2
  sed -n 4p "$0" >&2
  exit 64
fi
port=$((10#$port))
# A port another server holds: said now, rather than after the build by a Python traceback.
if ! /usr/bin/python3 -c 'import socket, sys
s = socket.socket()
try:
    s.bind(("127.0.0.1", int(sys.argv[1])))
except OSError:
    sys.exit(1)' "$port"; then
  echo "web.sh: port $port is in use on 127.0.0.1; give another: scripts/web.sh 8080" >&2
  exit 69
fi

"$racine/scripts/setup.sh" web
construction="$racine/build/web"
if [ ! -f "$construction/build.ninja" ]; then
  (cd "$racine" && cmake --preset web >/dev/null)
fi
cmake --build "$construction"

echo "The programs are at http://127.0.0.1:$port/ (Ctrl+C stops the server)."
# Only this machine can reach the server.
exec /usr/bin/python3 -m http.server --bind 127.0.0.1 --directory "$construction/site" "$port"
