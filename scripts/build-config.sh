# Sourced by scripts/run, scripts/test and scripts/bench: the one ccache setup and the one
# configuration of each build folder, so that the README's commands share build/ without
# compiling anything twice.

export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/ccache}"
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$ROOT}"
# Paths below the checkout are hashed relative to it and the build folder is not hashed,
# so a second clone or worktree of the same commit finds the first one's objects.
export CCACHE_NOHASHDIR=1
export CCACHE_SLOPPINESS="time_macros,include_file_mtime,include_file_ctime"
export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-5G}"

# configure_build FOLDER [cmake arguments…]: Ninja through ccache.
configure_build() {
  local folder="$1"
  shift
  cmake -S "$ROOT" -B "$folder" -G Ninja \
    -DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache "$@"
}

# build/: Debug with line tables only, for the application (scripts/run) and the suite
# (scripts/test): failures and crash reports keep their file and line numbers, at a
# fraction of the compile, link and disk cost of full debug information.
configure_debug_build() {
  configure_build "$ROOT/build" -DCMAKE_BUILD_TYPE=Debug \
    -DCMAKE_C_FLAGS_DEBUG=-g1 -DCMAKE_CXX_FLAGS_DEBUG=-g1
}
