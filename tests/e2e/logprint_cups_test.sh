#!/bin/bash
# logprint and the real print spooler: a private cupsd on loopback with a raw
# queue whose backend captures each job, logprint with no argument, and the
# captured bytes compared with the expected printout. Then a printer command
# that fails. Skips (exit 77) when cupsd is not installed.
#
# Usage: logprint_cups_test.sh LOGPRINT GOLDEN_DIR
set -u
source "$(dirname "$0")/../support/test_preamble.sh"

logprint=$(realpath "$1")
golden_dir=$(realpath "$2")
golden="$golden_dir/two_sides_morning.golden"

cupsd_path=$(command -v cupsd || ls /usr/sbin/cupsd 2>/dev/null || true)
if [[ -z "$cupsd_path" ]] || ! command -v lpadmin >/dev/null || ! command -v lp >/dev/null ||
   ! command -v lpstat >/dev/null; then
  skip "cupsd, lpadmin, lp or lpstat is not installed"
fi

# The spooler may run as another user (lp), and must reach into the scratch folder.
chmod 0755 "$SCRATCH"
cupsd_pid=""
cleanup() {
  if [[ -n "$cupsd_pid" ]]; then
    kill "$cupsd_pid" 2>/dev/null
    wait "$cupsd_pid" 2>/dev/null
  fi
}

# A port nobody listens on.
port=""
for _ in $(seq 50); do
  candidate=$((20000 + RANDOM % 40000))
  if ! (exec 3<>"/dev/tcp/127.0.0.1/$candidate") 2>/dev/null; then
    port=$candidate
    break
  fi
done
[[ -n "$port" ]] || fail "no free port on 127.0.0.1"

# The private server: its own configuration, spool, cache, state, logs and
# programs, so the machine's own printing setup is never touched.
mkdir -p "$SCRATCH"/{etc,spool/tmp,cache,state,log,jobs,home,run} "$SCRATCH/lib/backend"
for entry in /usr/lib/cups/*; do
  [[ "$(basename "$entry")" == backend ]] || ln -s "$entry" "$SCRATCH/lib/"
done
for entry in /usr/lib/cups/backend/*; do ln -s "$entry" "$SCRATCH/lib/backend/"; done
cat > "$SCRATCH/lib/backend/capture" <<'BACKEND'
#!/bin/sh
# Writes each job's bytes to job-ID in the directory of the device URI.
if [ $# -eq 0 ]; then
  echo 'direct capture "Unknown" "Job capture"'
  exit 0
fi
dir=${DEVICE_URI#capture:}
if [ $# -ge 6 ]; then cat "$6"; else cat; fi > "$dir/job-$1.part" || exit 1
mv "$dir/job-$1.part" "$dir/job-$1"
BACKEND
user=$(id -un)
group=$(id -gn)
if [[ $(id -u) -eq 0 ]]; then
  # Backends that only root may run are run as root, and may write here.
  chmod 0700 "$SCRATCH/lib/backend/capture"
  user=lp
  group=lp
else
  chmod 0755 "$SCRATCH/lib/backend/capture"
fi

cat > "$SCRATCH/etc/cups-files.conf" <<CONF
ServerRoot $SCRATCH/etc
ServerBin $SCRATCH/lib
DataDir /usr/share/cups
CacheDir $SCRATCH/cache
StateDir $SCRATCH/state
RequestRoot $SCRATCH/spool
TempDir $SCRATCH/spool/tmp
ErrorLog $SCRATCH/log/error_log
AccessLog $SCRATCH/log/access_log
PageLog $SCRATCH/log/page_log
User $user
Group $group
SystemGroup $(id -gn)
CONF
cat > "$SCRATCH/etc/cupsd.conf" <<CONF
Listen 127.0.0.1:$port
LogLevel debug
Browsing Off
DefaultAuthType None
WebInterface No
<Location />
  Order allow,deny
  Allow from 127.0.0.1
</Location>
<Policy default>
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
CONF

"$cupsd_path" -f -c "$SCRATCH/etc/cupsd.conf" -s "$SCRATCH/etc/cups-files.conf" \
  >"$SCRATCH/log/cupsd.out" 2>&1 &
cupsd_pid=$!

# The clients talk to the private server only.
export CUPS_SERVER="127.0.0.1:$port"
export CUPS_SERVERROOT="$SCRATCH/etc"
export HOME="$SCRATCH/home"
unset LPDEST PRINTER LOGPRINT_PRINTER

for _ in $(seq 100); do
  lpstat -r 2>/dev/null | grep -q "is running" && break
  kill -0 "$cupsd_pid" 2>/dev/null || { cat "$SCRATCH/log/"* >&2; fail "cupsd did not start"; }
  sleep 0.1
done
lpstat -r 2>/dev/null | grep -q "is running" || fail "cupsd does not answer on port $port"

lpadmin -p capture -E -v "capture:$SCRATCH/jobs" -m raw 2>"$SCRATCH/log/lpadmin.err" ||
  { cat "$SCRATCH/log/lpadmin.err" >&2; fail "could not add the capture queue"; }
lpadmin -d capture || fail "could not make the capture queue the default"

# The log of the golden printout, last written at 9:05 on 6 March 1988.
cd "$SCRATCH" || fail "cannot enter $SCRATCH"
printf 'Hi\xd9\xef\r\x8dBye' > DOODLIX.LOG
TZ=UTC touch -d '1988-03-06 09:05:00' DOODLIX.LOG

TZ=UTC "$logprint" >"$SCRATCH/stdout" 2>"$SCRATCH/stderr"
status=$?
[[ $status -eq 0 ]] || { cat "$SCRATCH/stderr" >&2; fail "logprint exited with $status"; }
grep -q "Log File Completed!" "$SCRATCH/stdout" || fail "no completion message"

# The job is done when the backend has moved its capture into place and the
# queue is empty.
for _ in $(seq 300); do
  if compgen -G "$SCRATCH/jobs/job-*[0-9]" >/dev/null && [[ -z "$(lpstat -o 2>/dev/null)" ]]; then
    break
  fi
  sleep 0.1
done
jobs=("$SCRATCH"/jobs/job-*[0-9])
[[ -e "${jobs[0]}" ]] || { tail -50 "$SCRATCH/log/error_log" >&2; fail "no job reached the backend"; }
[[ ${#jobs[@]} -eq 1 ]] || fail "expected one job, got ${#jobs[@]}"
cmp "${jobs[0]}" "$golden" || fail "the printed job differs from $golden"
echo "PASS: the spooler received the printout byte for byte"

# A printer command that fails: a DOS code as exit status, a line naming the
# command on standard error, no completion message.
LOGPRINT_PRINTER="exit 3" TZ=UTC "$logprint" >"$SCRATCH/stdout" 2>"$SCRATCH/stderr"
status=$?
[[ $status -eq 101 ]] || fail "a failing printer command gave exit status $status, not 101"
grep -q 'printer command "exit 3"' "$SCRATCH/stderr" || fail "no line naming the failing command"
grep -q "Runtime error 101" "$SCRATCH/stderr" || fail "no run-time error report"
if grep -q "Log File Completed!" "$SCRATCH/stdout"; then fail "completion shown after a failure"; fi
echo "PASS: a failing printer command stops with code 101 and names the command"
