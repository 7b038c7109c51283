# Debian packages the build, the tests and the desktop application need
# (postgresql: the server the tests start a private cluster of; libpq-dev:
# the client library the program reaches a server through).
# Sourced by scripts/test and scripts/run.
JXC_PACKAGES=(
  build-essential cmake ninja-build pkg-config
  libsqlite3-dev libpq-dev postgresql libgtest-dev libgmock-dev libbenchmark-dev
  libyaml-cpp-dev nlohmann-json3-dev libcrypt-dev libxlsxwriter-dev libre2-dev
  qt6-base-dev qt6-base-private-dev qt6-translations-l10n libgl1-mesa-dev fonts-noto-cjk
  unzip sqlite3 clang-format clang-tidy jq
)

jxc_install_missing() {
  local missing=()
  for p in "${JXC_PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    local sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    $sudo apt-get update
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y "${missing[@]}"
  fi
}

jxc_build() {
  local build_dir="$1"; shift
  cmake -S "$JXC_ROOT" -B "$build_dir" -G Ninja "$@"
  cmake --build "$build_dir" -j "$(nproc)"
}
