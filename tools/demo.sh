#!/bin/sh
# Backs up a few SQLite databases through the built library. Everything stays in BUILD_DIR/demo.
set -eu

if [ $# -ne 1 ] || [ ! -x "$1/bin/addon-host" ]; then
  echo "usage: $0 BUILD_DIR (a directory that holds bin/addon-host)" >&2
  exit 2
fi
cd "$1"
rm -rf demo
mkdir -p demo/databases

heading() { printf '\n== %s\n' "$1"; }

# The changes stay in the write-ahead log, as they would while an application has the database open.
make_database() {
  sqlite3 -bail "demo/databases/$1" '.dbconfig no_ckpt_on_close on' 'PRAGMA journal_mode=WAL' "$2" \
    >/dev/null
}

show_databases() { (cd demo/databases && stat --format='%8s  %n' ./*.db ./*.db-wal); }

show_archive() {
  printf '\ndemo/metadata/meta_info.xml:\n'
  tail -c +4 demo/metadata/meta_info.xml | tr -d '\r' # Without the byte-order mark.
  echo
  tail -v -n +1 demo/metadata/*-*
}

run_stage() {
  bin/addon-host --verbose --plugin lib/libsqlite_plugin.so --application sqlite \
    --option sqlite.Directory=demo/databases --exclude 'cache.*' --metadata-path demo/metadata "$1"
}

make_database orders.db "CREATE TABLE orders(id INTEGER PRIMARY KEY, customer TEXT, total REAL);
  CREATE INDEX by_customer ON orders(customer); INSERT INTO orders VALUES (1, 'Ada', 19.5)"
make_database users.db "CREATE TABLE users(name TEXT PRIMARY KEY); INSERT INTO users VALUES ('Ada')"
make_database cache.db "CREATE TABLE pages(url TEXT, body BLOB)"

heading "Three databases; the mask 'cache.*' leaves one out of the backup"
show_databases

heading 'Prepare saves each schema'
run_stage prepare
show_archive

heading "After the snapshot, a new archive gets each database's state"
run_stage after-snapshot
show_archive

heading 'Commit empties the logs of the databases that were backed up'
run_stage commit
echo
show_databases

heading 'Had the backup failed, the agent would have run dismiss'
run_stage dismiss
