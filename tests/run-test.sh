#!/usr/bin/env bash
# Runs one test executable headless with a fresh HOME and XDG folders of its own.
set -u
tmp=$(mktemp -d "${TMPDIR:-/tmp}/rilo-test.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$tmp/home" "$tmp/data" "$tmp/config" "$tmp/cache" "$tmp/runtime" "$tmp/tmp"
chmod 700 "$tmp/runtime"
# As /tmp: programs the test starts under other users (the database server) pass through it.
chmod 711 "$tmp"
chmod 1777 "$tmp/tmp"
export HOME="$tmp/home"
export XDG_DATA_HOME="$tmp/data"
export XDG_CONFIG_HOME="$tmp/config"
export XDG_CACHE_HOME="$tmp/cache"
export XDG_RUNTIME_DIR="$tmp/runtime"
# Temporary files of the test and of every program it starts go with the test's folder.
export TMPDIR="$tmp/tmp"
export QT_QPA_PLATFORM=offscreen
# A test on an X server draws as the client does there: without Qt's GL integration (no Mesa
# driver loaded, whose start-up allocations the sanitized build would report).
export QT_XCB_GL_INTEGRATION="${QT_XCB_GL_INTEGRATION:-none}"
export QT_LOGGING_RULES="${QT_LOGGING_RULES:-qt.qpa.*=false}"
export RILO_TEST_TMP="$tmp"
# In the sanitized build a test that allocates without end (laying out every text of every window)
# asks for quick stacks of its allocations (RILO_TEST_QUICK_STACKS): the exact ones the suite takes
# for matching suppressions inside Qt make it twenty times slower, and it loads none of the
# libraries those suppressions name.
if [ -n "${RILO_TEST_QUICK_STACKS:-}" ] && [ -n "${ASAN_OPTIONS:-}" ]; then
  export ASAN_OPTIONS="$ASAN_OPTIONS:fast_unwind_on_malloc=1"
fi
"$@"
