# The builds the top-level scripts share. Source it from the project folder.

# build <folder> <cmake option>...: configures build/<folder> with Ninja and
# builds it on every processor.
build() {
  local folder=build/$1
  shift
  cmake -S . -B "$folder" -G Ninja "$@"
  cmake --build "$folder" -j "$(nproc)"
}

# The release build of the game, without tests, in build/release.
build_release() {
  build release -DCMAKE_BUILD_TYPE=Release -DKESTROVAN_TESTS=OFF
}

# The libFuzzer targets, built with clang in build/fuzz; further cmake options
# may follow.
build_fuzz() {
  CC=clang CXX=clang++ build fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKESTROVAN_FUZZ=ON "$@"
}
