#!/bin/sh
# expect_fatal_exit.sh <text> <command...>: passes when the command ends with exit code 101 and
# its standard error stream contains <text>.
text=$1
shift
err=$("$@" 2>&1 >/dev/null)
rc=$?
printf '%s\n' "$err"
if [ "$rc" -ne 101 ]; then
  echo "exit code $rc, expected 101"
  exit 1
fi
case $err in
  *"$text"*) exit 0 ;;
esac
echo "the standard error stream does not contain: $text"
exit 1
