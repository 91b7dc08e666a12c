#!/usr/bin/env bash
# Runs every benchmark once on a clean clone's build: run.sh CLONE_DIR (a clean clone built by scripts/setup.sh)
# Output in CLONE_DIR/bench-out/. The whole-corpus catalogue is a fresh import by the clone's importer.
set -u
cd "$1"
out=$PWD/bench-out; mkdir -p $out build/bench-cache
corpus=.corpus/node_modules/chinese-poetry
W=build/bench-cache/whole.DLL
run() { name=$1; shift; echo "== $name $(date +%T) load $(cut -d' ' -f1-3 /proc/loadavg)" | tee -a $out/log; /usr/bin/time -f "%e s wall, %M kB peak" "$@" > $out/$name.txt 2>&1; tail -1 $out/$name.txt | tee -a $out/log; }
echo "clone $(git log --oneline -1)" | tee $out/log
run wholeimport build/bin/yinmoxuan-import --corpus $corpus --all --output $W --force --quiet
export QT_QPA_PLATFORM=offscreen
run import build/bin/bench-import $corpus
run index build/bin/bench-index --catalogue $W --runs 3
run undo build/bin/bench-undo --catalogue $W --runs 5
run backup build/bin/bench-backup --catalogue $W --runs 3
run reading build/bin/bench-reading --length 3574
run export build/bin/bench-export --catalogue $W
unset QT_QPA_PLATFORM
run search build/bin/bench-search --cache build/bench-cache --runs 5
export QT_QPA_PLATFORM=offscreen
run find build/bin/bench-find --catalogue $W --runs 3
echo "== end $(date +%T)" | tee -a $out/log
