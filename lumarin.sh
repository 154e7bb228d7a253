#!/bin/sh
# The two jobs of a fresh machine:
#
#   ./lumarin.sh install   install what is missing, build what it installs, install the VST3 and
#                          LV2 bundles into ~/.vst3 and ~/.lv2, print what a
#                          host sees of the plug-in, install the command-line
#                          tool into ~/.local/bin/lumarin and the factory presets
#                          into ~/.vst3/presets/Qorv/Lumarin/, then run the demo
#                          (./lumarin-demo/)
#   ./lumarin.sh test      install what is missing, build, run every test (with
#                          the real-DAW test in Debian's Ardour, label daw); then
#                          the same tests built with AddressSanitizer and
#                          UndefinedBehaviorSanitizer, the concurrency test
#                          with ThreadSanitizer, and the saved-state fuzzer
#
# BUILD_DIR (default: build) and JOBS (default: the number of cores) can be set;
# the sanitizer builds go to $BUILD_DIR-asan and $BUILD_DIR-tsan. FUZZ_SECONDS
# (default: 60) bounds the fuzzing; SANITIZERS=0 skips the sanitizer builds.
set -eu

cd "$(dirname "$0")"
BUILD_DIR="${BUILD_DIR:-build}"
JOBS="${JOBS:-$(nproc)}"
FUZZ_SECONDS="${FUZZ_SECONDS:-60}"
SANITIZERS="${SANITIZERS:-1}"

# Everything, or only the targets given (build --target A B).
build() {
    ./setup.sh
    cmake -S . -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=Release
    cmake --build "$BUILD_DIR" --parallel "$JOBS" "$@"
}

# Only the test targets, instrumented. The address build uses clang, so it
# also gives the fuzzer (which needs clang) without another build of the
# framework.
build_sanitized() {
    CC=clang CXX=clang++ cmake -S . -B "$BUILD_DIR-asan" -DCMAKE_BUILD_TYPE=Release \
        -DLUMARIN_SANITIZE=address,undefined -DLUMARIN_FUZZ=ON -DLUMARIN_BUILD_BENCHMARKS=OFF
    cmake --build "$BUILD_DIR-asan" --parallel "$JOBS" --target \
        lumarin_engine_tests lumarin_match_tests lumarin_plugin_tests lumarin_host_tests lumarin_stress_tests lumarin_state_fuzzer

    cmake -S . -B "$BUILD_DIR-tsan" -DCMAKE_BUILD_TYPE=Release \
        -DLUMARIN_SANITIZE=thread -DLUMARIN_BUILD_BENCHMARKS=OFF
    cmake --build "$BUILD_DIR-tsan" --parallel "$JOBS" --target lumarin_stress_tests
}

# Any sanitizer report ends its test with a failure. The leak suppressions
# match function names, so the reports must be symbolized: without
# llvm-symbolizer (Debian's llvm) every known leak would end a test.
run_sanitized() {
    suppressions="$(pwd)/tests/sanitizers"
    ASAN_SYMBOLIZER_PATH="$(command -v llvm-symbolizer)" || {
        echo "lumarin.sh: llvm-symbolizer is missing (./setup.sh installs llvm)" >&2
        exit 1
    }
    export ASAN_SYMBOLIZER_PATH
    ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:detect_stack_use_after_return=1" \
    LSAN_OPTIONS="suppressions=$suppressions/lsan.supp:print_suppressions=0" \
    UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
        ctest --test-dir "$BUILD_DIR-asan" --output-on-failure --no-tests=error --parallel "$JOBS" -L "unit|host|stress"

    TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$suppressions/tsan.supp" \
        ctest --test-dir "$BUILD_DIR-tsan" --output-on-failure --no-tests=error -L stress

    # New inputs go to the build's own corpus; the seeds stay as they are.
    mkdir -p "$BUILD_DIR-asan/fuzz-corpus"
    LSAN_OPTIONS="suppressions=$suppressions/lsan.supp:print_suppressions=0" \
        "$BUILD_DIR-asan/lumarin_state_fuzzer" -max_total_time="$FUZZ_SECONDS" -print_final_stats=1 \
        -timeout=10 -artifact_prefix="$BUILD_DIR-asan/" \
        -dict=tests/fuzz/state.dict "$BUILD_DIR-asan/fuzz-corpus" tests/fuzz/corpus
}

case "${1:-}" in
    install)
        # Only what is installed, so the first command comes sooner; the
        # test command builds the tests and benchmarks.
        build --target Lumarin_VST3 Lumarin_LV2 lumarin lumarin-info
        artefacts="$BUILD_DIR/Lumarin_artefacts/Release"
        mkdir -p "$HOME/.vst3" "$HOME/.lv2"
        rm -rf "$HOME/.vst3/Lumarin.vst3" "$HOME/.lv2/Lumarin.lv2"
        cp -R "$artefacts/VST3/Lumarin.vst3" "$HOME/.vst3/"
        cp -R "$artefacts/LV2/Lumarin.lv2" "$HOME/.lv2/"
        echo "Installed $HOME/.vst3/Lumarin.vst3 and $HOME/.lv2/Lumarin.lv2"
        if [ -x "$artefacts/Standalone/Lumarin" ]; then
            echo "Standalone application: $artefacts/Standalone/Lumarin"
        fi
        echo
        "$BUILD_DIR/lumarin-info" "$HOME/.vst3/Lumarin.vst3"
        echo

        # The command-line tool, the factory presets where DAWs look for
        # them, and the demo.
        mkdir -p "$HOME/.local/bin"
        install -m 755 "$BUILD_DIR/lumarin" "$HOME/.local/bin/lumarin"
        echo "Installed $HOME/.local/bin/lumarin"
        case ":$PATH:" in
            *":$HOME/.local/bin:"*) ;;
            *) echo "(add $HOME/.local/bin to your PATH to run lumarin by name)" ;;
        esac
        "$HOME/.local/bin/lumarin" --plugin "$HOME/.vst3/Lumarin.vst3" \
            preset save --factory-all "$HOME/.vst3/presets/Qorv/Lumarin"
        echo
        "$HOME/.local/bin/lumarin" --plugin "$HOME/.vst3/Lumarin.vst3" demo -o lumarin-demo --force
        ;;
    test)
        build
        [ "$SANITIZERS" = 0 ] || build_sanitized
        # The editor and host tests open windows: give them a display. It
        # never resets between test programs, so the window-manager atoms the
        # first one creates (tests/support/JuceTestMain.cpp) stay for all.
        display="-screen 0 1280x1024x24 -noreset"
        xvfb-run -a -s "$display" \
            ctest --test-dir "$BUILD_DIR" --output-on-failure --parallel "$JOBS"
        if [ "$SANITIZERS" != 0 ]; then
            xvfb-run -a -s "$display" ./lumarin.sh run-sanitized
        fi
        ;;
    run-sanitized)
        # (internal: the sanitizer runs of "test", under its display)
        run_sanitized
        ;;
    *)
        echo "usage: $0 install | test" >&2
        exit 2
        ;;
esac
