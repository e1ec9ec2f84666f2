#!/usr/bin/env bash
# Installs what is missing, builds the eight programs and fil for the browser with their site
# (build/web/site), and serves the site on this machine until Ctrl+C.
# Usage: scripts/web.sh [port]      (8000 unless another is given)
set -euo pipefail
racine=$(cd "$(dirname "$0")/.." && pwd)
port=${1:-8000}
case "$port" in
  ''|*[!0-9]*) echo "The port must be a number." >&2; sed -n 4p "$0" >&2; exit 64 ;;
esac

"$racine/scripts/setup.sh" web
construction="$racine/build/web"
if [ ! -f "$construction/build.ninja" ]; then
  (cd "$racine" && cmake --preset web >/dev/null)
fi
cmake --build "$construction"

echo "The programs are at http://127.0.0.1:$port/ (Ctrl+C stops the server)."
# Only this machine can reach the server.
exec /usr/bin/python3 -m http.server --bind 127.0.0.1 --directory "$construction/site" "$port"
