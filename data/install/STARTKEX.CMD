# Starts the KEX service from the folder of this command file when it is not running.
# C:\STARTUP.CMD names this file, and the command processor runs it at login.
cd "$(dirname "$0")" || exit 1
# A service that runs already keeps its queue; a second copy would only say so and end.
if [ -x ./vovevare ]; then
  ./vovevare < /dev/null > /dev/null 2>&1 &
fi
exit 0
