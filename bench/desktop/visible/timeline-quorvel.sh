#!/usr/bin/env bash
# Makes a copy of quorvel whose long-lived reader is reader-timeline.py, so
# that visible-order.sh can show where a hot key's time goes:
#   dir=$(bench/desktop/visible/timeline-quorvel.sh BUILD_DIR)
#   QUORVEL_BINARY=$dir/quorvel READER_TIMELINE=$dir/timeline bench/desktop/visible/visible-order.sh BUILD_DIR thunar
set -euo pipefail
build=$(cd "${1:?usage: timeline-quorvel.sh BUILD_DIR}" && pwd)
dir=$(mktemp -d)
cp "$build/src/quorvel" "$build/src/quorvel-program" "$dir/"
cat > "$dir/quorvel-atspi" <<WRAP
#!/bin/sh
REAL_READER="$build/src/quorvel-atspi" exec python3 "$(cd "$(dirname "$0")" && pwd)/reader-timeline.py" "\$@"
WRAP
chmod +x "$dir/quorvel-atspi"
echo "$dir"
