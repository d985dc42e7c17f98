#!/usr/bin/env bash
# Installs what is missing, builds the program, puts a default "kwem.mdb" (and
# the pointer "s1.ico") beside it when none is there, and starts it.
# An existing database or pointer file is never overwritten.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/deps.sh"
build="${QV_BUILD_DIR:-$here/build}"
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build" --target qivora kwem-init

program="$build/src/app/qivora"
folder=$(dirname "$program")
init="$build/tools/kwem-init/kwem-init"

if [ ! -e "$folder/kwem.mdb" ]; then
  echo "run: making the default database $folder/kwem.mdb"
  "$init" "$folder/kwem.mdb"
fi
if [ ! -e "$folder/s1.ico" ]; then
  # The pointer comes with a database made aside; the folder is removed here,
  # not by a trap: the shell is replaced by the program below, so no trap of
  # its own runs afterwards.
  tmp=$(mktemp -d)
  if "$init" "$tmp/kwem.mdb" && [ -e "$tmp/s1.ico" ]; then
    cp -n "$tmp/s1.ico" "$folder/s1.ico"
  fi
  rm -rf "$tmp"
fi

cd "$folder"
exec "$program" "$@"
