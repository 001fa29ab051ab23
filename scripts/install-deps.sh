#!/usr/bin/env bash
# Installs every build, test and run dependency from Debian packages.
# Idempotent: only what is missing is installed, and the script says what.
set -euo pipefail

packages=(
  # toolchain
  build-essential cmake ninja-build ccache lld pkg-config git clang-format clang-tidy curl
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev
  # shared libraries of the platform and the server
  nlohmann-json3-dev libfmt-dev libglm-dev
  libcurl4-openssl-dev libturbojpeg0-dev libpng-dev libzip-dev
  libpcre2-dev libidn2-dev
  libsqlite3-dev libsodium-dev libcpp-httplib-dev libssl-dev
  # the service's HTTP layer: event loops that carry thousands of connections
  libmicrohttpd-dev
  # libturbojpeg0-dev's CMake file names the library of libjpeg62-turbo-dev
  libjpeg62-turbo-dev
  # rendering: GLES 3 through EGL, Mesa's software rasteriser headless, SDL2 windows and audio
  libegl-dev libgles-dev libegl-mesa0 libgl1-mesa-dri libsdl2-dev
  libfreetype-dev libharfbuzz-dev fonts-dejavu-core
  # media: video decoding, encoding and probing; glTF books; photo orientation and HEIC
  libavformat-dev libavcodec-dev libavutil-dev libswscale-dev libswresample-dev libx264-dev
  libtinygltf-dev libexif-dev libheif-dev
  # fuzzing
  clang-14 libclang-rt-14-dev
  # the service on PostgreSQL behind a balancer
  libpq-dev postgresql haproxy
  # outside tools the tests and benchmarks check against
  ffmpeg libvips-tools xvfb xauth chromium
  # the window test clicks through an X client of its own
  libx11-dev
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "install-deps: all ${#packages[@]} packages present"
  exit 0
fi

echo "install-deps: installing ${missing[*]}"
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
