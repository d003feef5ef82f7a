#!/usr/bin/env bash
# DEBUG=1, with an enemy module whose top level recurses in the runtime's C++ until its
# depth bound: an object that is its own op_call (op_call), or to_s of arrays nested 31
# deep around the next object, 200 objects deep (to_s). The program loads its scripts,
# logs the error once with the module and its line, and reaches the test terminal.
source "$(dirname "$0")/lib.sh"
shape=$2
setup_game "$1" "script_depth_$shape"
set_ini DEBUG 1
module=$GAME/data/enemy_dart.xtal
[ -z "$(tail -c 1 "$module")" ] || echo >> "$module"
first=$(($(wc -l < "$module") + 1))
case $shape in
op_call)
  cat >> "$module" <<'XTAL'
class DepthC {}
depth_c: DepthC();
DepthC::op_call: depth_c;
depth_c();
XTAL
  line=$((first + 3))
  ;;
to_s)
  cat >> "$module" <<'XTAL'
class DepthO {
    _next;
    initialize(_next){}
    to_s(){
        a: [_next];
        30.times{ a = [a]; }
        return a.to_s;
    }
}
depth_o: null;
200.times{ depth_o = DepthO(depth_o); }
depth_o.to_s;
XTAL
  line=$((first + 6))
  ;;
*)
  fail "no shape '$shape'"
  ;;
esac

start_game
wait_terminal_menu
shot "$GAME/terminal.png"
drawn "$GAME/terminal.png" || fail "the terminal frame was not drawn"
errors=$(log_text | grep -E 'Err :[a-z_0-9]+\.xtal\(')
[ "$(grep -cF "Err :enemy_dart.xtal($line): " <<<"$errors")" = 1 ] || fail "the log does not name enemy_dart.xtal($line) once: $errors"
[ "$(grep -c . <<<"$errors")" = 1 ] || fail "other script errors: $errors"

press Escape
wait_exit 30
echo "PASS"
