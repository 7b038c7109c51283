#!/usr/bin/env bash
# jxc --screenshot with --step over a new database: a menu of the frame opens
# into the picture, and a step that cannot be done - a menu the frame lacks
# like a control the window lacks - is named on the terminal and ends the
# run with a non-zero code.
# Usage: jxc_steps_test.sh PATH/TO/jxc
set -uo pipefail
JXC="$1"
WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT
export QT_QPA_PLATFORM=offscreen
DB="$WORK/steps.db"
failed=0
"$JXC" --init-db --db "$DB" --operator 0001 --name 测试 --password steps >/dev/null 2>&1 ||
  { echo "jxc --init-db failed"; exit 1; }
run() {  # the picture's name, then the steps
  local png="$WORK/$1"; shift
  "$JXC" --db "$DB" --operator 0001 --password steps --screenshot "$png" "$@" 2>"$WORK/err"
}

if ! run menu.png --step "menu:报表/综合结算报表"; then
  echo "menu:报表/综合结算报表 was not done:"; cat "$WORK/err"; failed=1
elif [[ ! -s $WORK/menu.png ]]; then
  echo "menu:报表/综合结算报表 wrote no picture"; failed=1
fi

# Each step that cannot be done, and what the terminal must say of it.
while IFS='|' read -r step said; do
  if run bad.png --step "$step" --step "menu:报表"; then
    echo "--step $step: ended with code 0"; failed=1
  elif ! grep -qF -- "--step $step: $said" "$WORK/err"; then
    echo "--step $step: expected “$said”, got:"; cat "$WORK/err"; failed=1
  fi
done <<'CASES'
menu:无此菜单|the menu bar has no menu 无此菜单
menu:报表/无此报表组|the menu 报表 has no submenu 无此报表组
menu:|the menu bar has no menu
click:cb_none|the window in front has no control cb_none
CASES
[[ $failed == 0 ]] && echo "jxc steps: a menu opens, a step that cannot be done is refused"
exit $failed
