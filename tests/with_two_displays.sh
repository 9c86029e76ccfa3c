#!/usr/bin/env bash
# Under with_display.sh: runs a command with a second X server of its own,
# the first one named in HOST_DISPLAY, the second in DISPLAY.
#   with_display.sh with_two_displays.sh COMMAND [ARG...]
set -euo pipefail
export HOST_DISPLAY=${DISPLAY:?run under with_display.sh}
exec "$(dirname "$0")/with_display.sh" "$@"
