# The script runtime's depth test built optimised and without sanitizers, as the game runs
# the runtime: every recursion in C++ ends at the bound, on a 1 MB thread, within 100 ms.
source "$(dirname "${BASH_SOURCE[0]}")/../env.sh"
dir=${native}-release
cmake -S "$top" -B "$dir" -DCMAKE_BUILD_TYPE=Release >/dev/null || exit 1
build_logged "$dir" --target xtal_test_XtalDepth || exit 1
"$dir/tests/xtal_test_XtalDepth" --gtest_brief=1
