# The script runtime's depth and charge tests built optimised and without sanitizers, as the
# game runs the runtime: every recursion in C++ ends at the bound, and every library routine
# on its largest input and every shape of code ends its call with its error at its line, on
# a 1 MB thread. How long those calls take is bench/budget.sh's to say.
source "$(dirname "${BASH_SOURCE[0]}")/../env.sh"
dir=${native}-release
cmake -S "$top" -B "$dir" -DCMAKE_BUILD_TYPE=Release >/dev/null || exit 1
build_logged "$dir" --target xtal_test_XtalDepth xtal_test_XtalCharges || exit 1
status=0
for t in xtal_test_XtalDepth xtal_test_XtalCharges; do
  "$dir/tests/$t" --gtest_brief=1 || status=1
done
exit $status
