# Sourced by the tests behind lighttpd: a server with mod_cgi on a free loopback port that
# runs every file under $work/docroot/cgi-bin as a CGI program, stopped on every way out.
#   start_lighttpd           sets work (a new folder), port and server_pid; exits 77 when
#                            lighttpd is not installed
#   cgi_url                  the URL of the program copied to cgi-bin/scriptrun
#   install_program P F...   copies the program P and the files of each folder F to cgi-bin
lighttpd_bin=$(command -v lighttpd || echo /usr/sbin/lighttpd)
if [ ! -x "$lighttpd_bin" ]; then
  echo "lighttpd is not installed"
  exit 77
fi

work=$(mktemp -d)
server_pid=
stop_lighttpd() {
  [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null && wait "$server_pid" 2>/dev/null
  rm -rf "$work"
}
trap stop_lighttpd EXIT
mkdir -p "$work/docroot/cgi-bin"

install_program() {
  cp "$1" "$work/docroot/cgi-bin/scriptrun"
  shift
  local folder
  for folder in "$@"; do
    [ -d "$folder" ] && cp -r "$folder/." "$work/docroot/cgi-bin/"
  done
}

port_is_free() { ! (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }

start_lighttpd() {
  port=
  local try candidate
  for try in $(seq 1 50); do
    candidate=$((20000 + RANDOM % 30000))
    if port_is_free "$candidate"; then port=$candidate; break; fi
  done
  [ -n "$port" ] || { echo "no free port"; exit 1; }
  cat > "$work/lighttpd.conf" <<CONF
server.document-root = "$work/docroot"
server.bind = "127.0.0.1"
server.port = $port
server.modules = ( "mod_cgi" )
server.errorlog = "$work/error.log"
\$HTTP["url"] =~ "^/cgi-bin/" { cgi.assign = ( "" => "" ) }
CONF
  "$lighttpd_bin" -D -f "$work/lighttpd.conf" > "$work/server.out" 2>&1 &
  server_pid=$!
  for try in $(seq 1 100); do
    port_is_free "$port" || return 0
    sleep 0.05
  done
  echo "lighttpd did not start"; cat "$work/server.out" "$work/error.log" 2>/dev/null | tail -20
  exit 1
}

cgi_url() { echo "http://127.0.0.1:$port/cgi-bin/scriptrun"; }
