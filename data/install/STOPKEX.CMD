# Stops the KEX service of this installation: the one whose program is the vovevare of the
# folder of this command file, run by the user who runs this file. The services of other
# installations (and of other users) go on.
here="$(cd "$(dirname "$0")" && pwd -P)" || exit 1
stopped=""
for exe in /proc/[0-9]*/exe; do
  # Another user's process does not show its program, and is not this user's to stop.
  case "$(readlink "$exe" 2>/dev/null)" in
    "$here/vovevare" | "$here/vovevare (deleted)")
      pid="${exe#/proc/}"
      pid="${pid%/exe}"
      kill -TERM "$pid" 2>/dev/null && stopped="$stopped $pid" ;;
  esac
done
# The service ends once it has closed its database; wait for that, a while.
for pid in $stopped; do
  tries=0
  while kill -0 "$pid" 2>/dev/null && [ "$tries" -lt 50 ]; do
    sleep 0.1
    tries=$((tries + 1))
  done
done
exit 0
