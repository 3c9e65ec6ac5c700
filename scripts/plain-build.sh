# Sourced by the scripts that build in build/ (run.sh, test.sh,
# help-pictures.sh): the one way that folder is configured, so that each of
# them finds built what another built before and compiles nothing again.
#
#   configure_folder <folder> <options...>   configures a folder with the
#                                            project's options and these
#   configure_plain                          configures build/ as all share it

# Line tables and function names are all a failure report needs; fuller
# debugging information would make every compile slower.
plain_flags="-O2 -g1 -DNDEBUG"
# The sanitizer builds optimise less: their checks are the same at -O1, and
# compiling an instrumented test program at -O2 takes up to twice as long.
sanitizer_flags="-O1 -g1 -DNDEBUG"

# A folder is made with Ninja; one that exists keeps its generator (CMake
# cannot change it), and its options are set again.
configure_folder() {
    local folder=$1
    shift
    local generator=()
    [ -f "$folder/CMakeCache.txt" ] || generator=(-G Ninja)
    cmake -S . -B "$folder" "${generator[@]}" -DQUARN_WERROR=ON "$@"
}

configure_plain() {
    configure_folder build "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=$plain_flags"
}
