#!/usr/bin/env bash
# jxc --init-db as an administrator meets it, on a file or on a server's
# database: its texts are Chinese; a database that has operators is left as
# it is and says so (and why the operator named was not made); with --demo
# the operator --operator names is made beside the demo's, or the program
# says why not; on a file, an empty file (0 bytes) that the program did not
# make is refused untouched; a server nobody answers is said without the
# client library's prose.
# Usage: init_db_test.sh sqlite|postgresql PATH/TO/jxc
set -uo pipefail
ENGINE="$1"
JXC="$2"
WORK="$(mktemp -d)"
export QT_QPA_PLATFORM=offscreen HOME="$WORK/home" JXC_VIEWS="${JXC_VIEWS:-}"
mkdir -p "$HOME"
made=()
cleanup() {
  for name in "${made[@]}"; do
    psql "$JXC_TEST_SERVER" -qc "DROP DATABASE IF EXISTS $name WITH (FORCE)" >/dev/null 2>&1
  done
  rm -rf "$WORK"
}
trap cleanup EXIT
if [ "$ENGINE" = postgresql ] && [ -z "${JXC_TEST_SERVER:-}" ]; then
  echo "[  SKIPPED ] no PostgreSQL server (JXC_TEST_SERVER; scripts/test starts one)"
  exit 0
fi
failed=0
counter=0
# DB: a new database's address: a file that is not there yet, or an empty
# database made on the server.
new_database() {
  counter=$((counter + 1))
  if [ "$ENGINE" = sqlite ]; then
    DB="$WORK/db$counter.db"
    return
  fi
  local name="jxc_init_db_$$_$counter"
  psql "$JXC_TEST_SERVER" -qc "CREATE DATABASE $name TEMPLATE template0 LC_COLLATE 'C' LC_CTYPE 'C' ENCODING 'UTF8'" >/dev/null ||
    { echo "cannot make $name"; exit 1; }
  made+=("$name")
  DB="${JXC_TEST_SERVER/\/postgres\?//$name?}"
}
operators() {  # the operator codes of database $1
  if [ "$ENGINE" = sqlite ]; then
    sqlite3 "$1" "SELECT oper_id FROM sa_t_operator_i ORDER BY oper_id" | tr '\n' ' '
  else
    psql "$1" -Atc "SELECT oper_id FROM sa_t_operator_i ORDER BY oper_id" | tr '\n' ' '
  fi
}
# expect CASE CODE TEXT: the last run ended with CODE and said TEXT, in
# Chinese, with none of the English it said before.
expect() {
  if [ "$rc" != "$2" ]; then echo "$1: ended with $rc, not $2:"; cat "$WORK/err"; failed=1; fi
  if ! grep -qF -- "$3" "$WORK/err"; then echo "$1: did not say “$3”:"; cat "$WORK/err"; failed=1; fi
  if grep -qiE "already|nothing to do|created in|differ|Is the server|connection to server|\.pgpass\"" "$WORK/err"; then
    echo "$1: said English:"; cat "$WORK/err"; failed=1
  fi
}
init() { "$JXC" --init-db --db "$@" 2>"$WORK/err" </dev/null; rc=$?; }

new_database
init "$DB" --operator 0001 --name 店长 --password first
expect "a new database" 0 "中建立操作员 0001。"
init "$DB" --operator 0002 --name 甲 --password second
expect "operators there: one named" 1 "中已经有操作员，没有建立操作员 0002："
init "$DB" --password second
expect "operators there: none named" 0 "中已经有操作员，无需再建立。"
[ "$(operators "$DB")" = "0001 " ] || { echo "operators changed: $(operators "$DB")"; failed=1; }

new_database
init "$DB" --demo --operator 0001 --name 店长 --password first
expect "the demo and an operator" 0 "中建立操作员 0001。"
case "$(operators "$DB")" in
  *0001*1001*) ;;
  *) echo "the demo's database lacks 0001 or 1001: $(operators "$DB")"; failed=1 ;;
esac
"$JXC" --db "$DB" --operator 0001 --password first --screenshot "$WORK/in.png" 2>"$WORK/err"
rc=$?
if [ "$rc" != 0 ] || grep -q "waits for an answer" "$WORK/err"; then
  echo "the operator made beside the demo did not log in:"; cat "$WORK/err"; failed=1
fi

new_database
init "$DB" --demo --operator 1001 --password first
expect "the demo's own operator named" 1 "没有建立操作员 1001：操作员1001已存在。"

init "postgresql://shop@127.0.0.1:1/jxc?connect_timeout=5" --operator 0001 --password x
expect "a server nobody answers" 1 "无法连接数据库服务器：服务器没有运行，或网络不通"

if [ "$ENGINE" = sqlite ]; then
  : >"$WORK/empty.db"
  init "$WORK/empty.db" --operator 0001 --password x
  expect "an empty file" 1 "是空的（0 字节），不是本系统的数据库，未作任何改动"
  [ -s "$WORK/empty.db" ] && { echo "the empty file was written"; failed=1; }
  ls "$WORK"/empty.db-* >/dev/null 2>&1 && { echo "the empty file got a log beside it"; failed=1; }
fi
exit $failed
