# Sourced by scripts/test and scripts/demo: installs the Debian packages the
# build, the tests and the demo need. Quiet and quick when they are present.
NIMBRA_PACKAGES=(
  build-essential cmake pkg-config clang libclang-rt-14-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libsndfile1-dev libpng-dev libx11-dev libxtst-dev
  xvfb xauth evilwm amsynth
  libpugixml-dev libcairo2-dev libfreetype-dev fonts-dejavu-core xfonts-base
)

nimbra_install_packages() {
  local missing=()
  local p
  for p in "${NIMBRA_PACKAGES[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
      missing+=("$p")
    fi
  done
  if [ ${#missing[@]} -eq 0 ]; then
    return 0
  fi
  echo "Installing: ${missing[*]}"
  local sudo=""
  if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -qq
  $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}

nimbra_jobs() {
  local n
  n=$(nproc 2>/dev/null || echo 4)
  echo "$n"
}
