# The builds the top-level scripts share. Source it from the project folder.

# build <folder> <cmake option>...: configures build/<folder> with Ninja and
# builds it on every processor.
build() {
  local folder=build/$1
  shift
  cmake -S . -B "$folder" -G Ninja "$@"
  cmake --build "$folder" -j "$(nproc)"
}

# The release build of the game in build/release: only what a player needs,
# the program and the icons its installation lays out; no tests, benchmarks
# or review tools.
build_release() {
  cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DKESTROVAN_TESTS=OFF -DKESTROVAN_BENCH=OFF
  cmake --build build/release -j "$(nproc)" --target kestrovan app-icons
}

# The same release build with the benchmarks and everything else, for bench.sh.
build_bench() {
  build release -DCMAKE_BUILD_TYPE=Release -DKESTROVAN_TESTS=OFF -DKESTROVAN_BENCH=ON
}

# configure_check: configures build/check, the build the tests and the fuzz
# targets share: clang, AddressSanitizer and UBSan, libFuzzer's coverage
# instrumentation, warnings as errors. -O1 with line tables (-g1) is all the
# sanitizers' reports need, and builds much faster than -O2 -g; the test
# programs' and the review tools' own code, which mostly drives the libraries,
# goes without line tables and mostly unoptimised. The panel's QML is compiled
# ahead of time as a player's release build compiles it, so that the tests run
# the views a player runs (the option is named here so that a folder
# configured when it was read uncompiled switches). Unity batches of
# thirty-two sources share the headers' parsing and the templates' code
# generation. LLVM's linker links the large instrumented programs several times
# faster than the system's. The benchmarks are built and run by bench.sh's
# release build, not here.
configure_check() {
  local folder=build/check
  # A folder configured earlier with another compiler cannot switch to clang.
  if [ -f "$folder/CMakeCache.txt" ] && ! grep -q '^CMAKE_CXX_COMPILER:[A-Z]*=.*clang++' "$folder/CMakeCache.txt"; then
    echo "build/check was configured with another compiler; starting it afresh"
    rm -rf "$folder"
  fi
  CC=clang CXX=clang++ cmake -S . -B "$folder" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" \
    -DCMAKE_UNITY_BUILD=ON -DCMAKE_UNITY_BUILD_BATCH_SIZE=32 \
    -DKESTROVAN_FUZZ=ON -DKESTROVAN_WERROR=ON -DKESTROVAN_BENCH=OFF -DKESTROVAN_TESTS_LEAN=ON \
    -DKESTROVAN_QML_CACHEGEN=ON \
    -DCMAKE_EXE_LINKER_FLAGS=-fuse-ld=lld -DCMAKE_SHARED_LINKER_FLAGS=-fuse-ld=lld -DCMAKE_MODULE_LINKER_FLAGS=-fuse-ld=lld
}

# build_check [cmake --build option...]: configures build/check and builds it
# (everything, or e.g. --target fuzz-targets) on every processor.
build_check() {
  configure_check
  cmake --build build/check -j "$(nproc)" "$@"
}
