#!/usr/bin/env bash
# Runs a Windows test program under Wine (the arguments: the emulator command, then the program).
# Now and then Wine fails to start a program at all (it ends at once, having run none of it); that
# is the harness failing, not the test, so such a start is tried again, up to three times. Whether
# the program started is known exactly: its main() creates the file named in VEVIDAV_TEST_STARTED.
# A program that started and failed is never run again.
set -u
mark=$(mktemp -u "${TMPDIR:-/tmp}/vevidav-started.XXXXXX")
trap 'rm -f "$mark"' EXIT
export VEVIDAV_TEST_STARTED="Z:${mark//\//\\}"
status=0
for attempt in 1 2 3; do
  "$@"
  status=$?
  if [ $status = 0 ] || [ -e "$mark" ]; then exit $status; fi
  printf 'wine-run: Wine did not start %s (status %s, attempt %s of 3)\n' \
    "${*: -1}" "$status" "$attempt" >&2
done
exit $status
