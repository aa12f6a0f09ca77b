#!/usr/bin/env bash
# Builds the libraries the browser build links, from Debian's own source packages, into a cache
# folder outside the tree: ~/.cache/lacqueria/web/<version> (LACQ_WEB_CACHE overrides the parent).
# Nothing is downloaded except Debian packages. A second run finds the finished cache and stops.
#
# As root it installs the missing tools (emscripten, dpkg-dev, tcl) and, when apt has no source
# entries, adds them in a file of its own: /etc/apt/sources.list.d/lacqueria-deb-src.sources.
# Prints the prefix on its last line.
set -eEuo pipefail

version=1-em3.1.6
cache_root=${LACQ_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/lacqueria/web}
prefix=$cache_root/$version
jobs=${LACQ_WEB_JOBS:-4}
[ "$jobs" -gt 4 ] && jobs=4

if [ -f "$prefix/.complete" ]; then
  echo "Browser libraries already built in $prefix" >&2
  echo "$prefix"
  exit 0
fi

tools=(emscripten dpkg-dev tcl cmake make)
missing=()
for p in "${tools[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
if [ ${#missing[@]} -gt 0 ]; then
  if [ "$(id -u)" -ne 0 ]; then
    echo "The browser build needs these Debian packages. Install them with:" >&2
    echo "  sudo apt-get install -y ${missing[*]}" >&2
    exit 1
  fi
  echo "Installing ${missing[*]} (apt's output goes to /tmp/lacqueria-apt.log)" >&2
  DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}" \
    >> /tmp/lacqueria-apt.log 2>&1
fi

# apt-get source needs source entries; they go in a file of their own beside the system's.
src_list=/etc/apt/sources.list.d/lacqueria-deb-src.sources
if ! grep -rqs "deb-src" /etc/apt/sources.list /etc/apt/sources.list.d/; then
  if [ "$(id -u)" -ne 0 ]; then
    echo "apt has no deb-src entries; as root this script adds them in $src_list" >&2
    exit 1
  fi
  echo "Adding Debian's source package entries in $src_list" >&2
  cat > "$src_list" <<'EOF'
# Added by Lacqueria's scripts/web-deps.sh: the browser libraries are built from these sources.
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOF
  apt-get update -q >> /tmp/lacqueria-apt.log 2>&1
fi

src=$cache_root/src-$version
mkdir -p "$src" "$prefix/lib" "$prefix/include"
log=$cache_root/build-$version.log
: > "$log"
echo "Building the browser libraries into $prefix (log: $log); the first build takes a while" >&2

# Emscripten's tools run on Debian's node and its modules.
export NODE_PATH=/usr/share/nodejs

fetch() { # package -> prints the unpacked folder
  local pkg=$1
  local dir
  dir=$(find "$src" -maxdepth 1 -mindepth 1 -type d -name "$2-*" | head -n1)
  if [ -z "$dir" ]; then
    (cd "$src" && apt-get source -q "$pkg" >> "$log" 2>&1)
    dir=$(find "$src" -maxdepth 1 -mindepth 1 -type d -name "$2-*" | head -n1)
  fi
  [ -n "$dir" ] || { echo "apt-get source $pkg gave no folder; see $log" >&2; exit 1; }
  echo "$dir"
}

cmake_build() { # folder, extra cmake arguments...
  local dir=$1; shift
  echo "  $(basename "$dir")" >&2
  emcmake cmake -S "$dir" -B "$dir/build-em" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF \
    -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" "$@" >> "$log" 2>&1
  cmake --build "$dir/build-em" -j"$jobs" >> "$log" 2>&1
  cmake --install "$dir/build-em" >> "$log" 2>&1
}

trap 'echo "The browser library build failed; the end of $log:" >&2; tail -n 30 "$log" >&2' ERR

# zlib's own CMake project insists on a shared library; its few sources are compiled directly.
zlib_dir=$(fetch zlib zlib)
echo "  $(basename "$zlib_dir")" >&2
mkdir -p "$zlib_dir/build-em"
[ -f "$zlib_dir/zconf.h" ] || cp "$zlib_dir/zconf.h.in" "$zlib_dir/build-em/zconf.h"
cp "$zlib_dir/build-em/zconf.h" "$zlib_dir/zconf.h" 2>/dev/null || true
zlib_objects=()
for f in adler32 compress crc32 deflate gzclose gzlib gzread gzwrite infback inffast inflate inftrees trees uncompr zutil; do
  emcc -O2 -DHAVE_UNISTD_H -DZ_HAVE_UNISTD_H -c "$zlib_dir/$f.c" -o "$zlib_dir/build-em/$f.o" >> "$log" 2>&1
  zlib_objects+=("$zlib_dir/build-em/$f.o")
done
rm -f "$prefix/lib/libz.a"
emar rcs "$prefix/lib/libz.a" "${zlib_objects[@]}"
cp "$zlib_dir/zlib.h" "$zlib_dir/zconf.h" "$prefix/include/"
cmake_build "$(fetch libpng1.6 libpng1.6)" -DPNG_SHARED=OFF -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF \
  -DPNG_BUILD_ZLIB=OFF -DZLIB_ROOT="$prefix" -DHAVE_LD_VERSION_SCRIPT=OFF -DPNG_HARDWARE_OPTIMIZATIONS=OFF
cmake_build "$(fetch fmtlib fmtlib)" -DFMT_TEST=OFF -DFMT_DOC=OFF

sizes=()
for t in INT16 UINT16 U_INT16; do sizes+=(-DHAVE_${t}_SIZE=TRUE -D${t}_SIZE=2); done
for t in INT32 UINT32 U_INT32; do sizes+=(-DHAVE_${t}_SIZE=TRUE -D${t}_SIZE=4); done
sizes+=(-DHAVE_INT64_SIZE=TRUE -DINT64_SIZE=8 -DHAVE_SHORT_SIZE=TRUE -DSHORT_SIZE=2
        -DHAVE_INT_SIZE=TRUE -DINT_SIZE=4 -DHAVE_LONG_SIZE=TRUE -DLONG_SIZE=4
        -DHAVE_LONG_LONG_SIZE=TRUE -DLONG_LONG_SIZE=8)
cmake_build "$(fetch libogg libogg)" "${sizes[@]}" -DINSTALL_DOCS=OFF
cmake_build "$(fetch libvorbis libvorbis)"

# Its gzip support on the zlib above (its own copy would clash with it at the link).
cmake_build "$(fetch freetype freetype)" -DFT_REQUIRE_ZLIB=TRUE -DZLIB_ROOT="$prefix" -DFT_DISABLE_BZIP2=TRUE \
  -DFT_DISABLE_PNG=TRUE -DFT_DISABLE_HARFBUZZ=TRUE -DFT_DISABLE_BROTLI=TRUE

cmake_build "$(fetch libsdl2 libsdl2)" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF

cmake_build "$(fetch libsdl2-ttf libsdl2-ttf)" -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=OFF \
  -DSDL2TTF_SAMPLES=OFF

image_dir=$(fetch libsdl2-image libsdl2-image)
# With the stb backend the installed package config must not ask for libpng and libjpeg.
for f in "$image_dir"/SDL2_imageConfig.cmake.in "$image_dir"/cmake/SDL2_imageConfig.cmake.in; do
  [ -f "$f" ] || continue
  sed -i -E 's/if\(SDL2IMAGE_(PNG|JPG) AND NOT SDL2IMAGE_VENDORED\)/if(SDL2IMAGE_\1 AND NOT SDL2IMAGE_VENDORED AND NOT SDL2IMAGE_BACKEND_STB)/' "$f"
done
image_off=()
for fmt in AVIF BMP GIF JPG JXL LBM PCX PNM QOI TGA TIF WEBP XCF XPM XV; do
  image_off+=(-DSDL2IMAGE_${fmt}=OFF)
done
cmake_build "$image_dir" -DSDL2IMAGE_VENDORED=OFF -DSDL2IMAGE_DEPS_SHARED=OFF \
  -DSDL2IMAGE_BACKEND_STB=ON -DSDL2IMAGE_PNG=ON -DSDL2IMAGE_SVG=ON -DSDL2IMAGE_SAMPLES=OFF \
  -DSDL2IMAGE_TESTS=OFF "${image_off[@]}"

# SQLite: the amalgamation is made on the host, then compiled once for the browser.
sqlite_dir=$(fetch sqlite3 sqlite3)
echo "  $(basename "$sqlite_dir")" >&2
mkdir -p "$sqlite_dir/bld-host"
if [ ! -f "$sqlite_dir/bld-host/sqlite3.c" ]; then
  (cd "$sqlite_dir/bld-host" && ../configure --disable-tcl >> "$log" 2>&1 && make sqlite3.c >> "$log" 2>&1)
fi
emcc -O2 -DSQLITE_THREADSAFE=0 -DSQLITE_OMIT_LOAD_EXTENSION -c "$sqlite_dir/bld-host/sqlite3.c" \
  -o "$sqlite_dir/bld-host/sqlite3.o" >> "$log" 2>&1
emar rcs "$prefix/lib/libsqlite3.a" "$sqlite_dir/bld-host/sqlite3.o"
cp "$sqlite_dir/bld-host/sqlite3.h" "$prefix/include/"

# nlohmann-json is header-only: its headers are copied, never the host's /usr/include.
rm -rf "$prefix/include/nlohmann"
cp -r /usr/include/nlohmann "$prefix/include/"

date -u +%FT%TZ > "$prefix/.complete"
echo "Browser libraries built in $prefix" >&2
echo "$prefix"
