#!/usr/bin/env bash
# jxc --screenshot with --step over a new database: a menu of the frame opens
# into the picture, the report screen's print preview opens by its button and
# by the frame's print command, and a step that cannot be done - a menu the
# frame lacks like a control the window lacks - is named on the terminal and
# ends the run with a non-zero code. A picture of a database that is not
# there is refused and leaves no file. Over a small demo database the daily
# settlement is pictured finished, at its closing message, an export's
# question whether to replace its file is pictured, and 打印 offers a file
# named after the report. A start that cannot go on says why in a message
# box; --help is in one language.
# Usage: jxc_steps_test.sh PATH/TO/jxc PATH/TO/jxc-demo-gen
set -uo pipefail
JXC="$1"
DEMO_GEN="$2"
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
# The report screen's print preview: its button, and the frame's 打印.
for step in click:preview command:ue_print; do
  if ! run preview.png --open "report:ic_d_report_stock_detail/2026-03-01/2026-03-31" \
      --step "$step" --step key:End; then
    echo "--step $step on the report screen failed:"; cat "$WORK/err"; failed=1
  elif ! grep -qF "the window “打印预览 - 库存台账” waits for an answer" "$WORK/err"; then
    echo "--step $step did not picture the print preview:"; cat "$WORK/err"; failed=1
  fi
done

# No database there: refused, nothing created (neither the file nor jxc.ini).
mkdir "$WORK/none"
if "$JXC" --db "$WORK/none/missing.db" --screenshot "$WORK/none.png" 2>"$WORK/err"; then
  echo "--screenshot of a missing database ended with code 0"; failed=1
fi
if [[ -n $(ls -A "$WORK/none") || -e $WORK/none.png ]]; then
  echo "--screenshot of a missing database left files:"; ls -A "$WORK/none"; failed=1
fi

# A start that cannot go on (a file that is no database, a refused login)
# is said in a message box where the operator sees the screen - pictured
# here - besides the terminal; without a screen (offscreen, no picture) it
# is said on the terminal only and the program ends.
head -c 4096 /dev/zero | tr '\0' 'x' >"$WORK/junk.db"
while IFS='|' read -r name said args; do
  # shellcheck disable=SC2086
  if ! "$JXC" --screenshot "$WORK/start.png" $args 2>"$WORK/err"; then
    echo "$name: the picture of the refusal failed:"; cat "$WORK/err"; failed=1
  elif ! grep -qF "the message “程序无法启动：" "$WORK/err" || ! grep -qF "$said" "$WORK/err"; then
    echo "$name: no message box saying “$said”:"; cat "$WORK/err"; failed=1
  fi
  # shellcheck disable=SC2086
  if timeout 60 "$JXC" $args 2>"$WORK/err"; then
    echo "$name: without a screen the start ended with code 0"; failed=1
  elif ! grep -qF "$said" "$WORK/err"; then
    echo "$name: the terminal was not told “$said”:"; cat "$WORK/err"; failed=1
  fi
done <<CASES
no database|文件不是本系统的数据库文件|--db $WORK/junk.db
refused login|登录失败|--db $DB --operator 0001 --password wrong
CASES

# --help in one language: every line the operators' words, no English
# sentence among them.
"$JXC" --help >"$WORK/help" 2>/dev/null || { echo "jxc --help failed"; failed=1; }
if ! grep -qF "用法：jxc [选项]" "$WORK/help" || grep -qE "[A-Za-z]{2,} [A-Za-z]{2,}" "$WORK/help"; then
  echo "jxc --help is not in one language:"; cat "$WORK/help"; failed=1
fi

# The daily settlement over a small demo, pictured at its closing message.
"$DEMO_GEN" --db "$WORK/demo.db" --items 80 --warehouses 2 --days 10 --password demo1001 \
  --date "$(date +%F)" >/dev/null 2>&1 || { echo "jxc-demo-gen failed"; exit 1; }
if ! "$JXC" --db "$WORK/demo.db" --screenshot "$WORK/daily.png" --open st_w_stat_jxc_daysum \
    --step "edit:em_from=$(date +%Y-%m-01)" --step answer:1 --step click:cb_stat 2>"$WORK/err"; then
  echo "the daily settlement's picture failed:"; cat "$WORK/err"; failed=1
elif ! grep -qF "the message “保存成功！处理完毕！” waits for an answer" "$WORK/err"; then
  echo "the daily settlement was not pictured at its closing message:"; cat "$WORK/err"; failed=1
fi
# An export whose offered file is there already: Return in the file dialog
# asks whether to replace it, and the picture shows that question (the run
# ends). 打印 without a printer offers a file in the current folder named
# after the report, as the exports are; Return prints it there and the run
# ends with the picture of the report.
from=$(date -d "-9 days" +%F)
to=$(date +%F)
offered="库存台账_${from}至${to}"
report="report:ic_d_report_stock_detail/${from}/${to}"
touch "$WORK/$offered.xlsx"
if ! (cd "$WORK" && timeout 120 "$JXC" --db demo.db --screenshot replace.png --open "$report" \
      --step click:export_xlsx --step key:Return 2>"$WORK/err"); then
  echo "the export's replace question was not pictured:"; cat "$WORK/err"; failed=1
elif ! grep -qF "$offered.xlsx" "$WORK/err" || ! grep -qF "waits for an answer" "$WORK/err"; then
  echo "the picture is not of the replace question:"; cat "$WORK/err"; failed=1
fi
if ! (cd "$WORK" && timeout 120 "$JXC" --db demo.db --screenshot print.png --open "$report" \
      --step click:print 2>"$WORK/err"); then
  echo "the print dialog was not pictured:"; cat "$WORK/err"; failed=1
elif ! grep -qF "the window “打印” waits for an answer" "$WORK/err"; then
  echo "the picture is not of the print dialog:"; cat "$WORK/err"; failed=1
fi
# (With a printer installed the dialog prints on it, not to a file.)
if [[ -z $(lpstat -a 2>/dev/null) ]]; then
  if ! (cd "$WORK" && timeout 120 "$JXC" --db demo.db --screenshot printed.png --open "$report" \
        --step click:print --step key:Return 2>"$WORK/err"); then
    echo "Return in the print dialog did not end:"; cat "$WORK/err"; failed=1
  elif [[ ! -s "$WORK/$offered.pdf" ]]; then
    echo "Return in the print dialog printed no $offered.pdf:"; ls "$WORK"; failed=1
  fi
fi

[[ $failed == 0 ]] && echo "jxc steps: menus, print previews, runs and the questions of an export are pictured as they end; a print goes to a file named after its report; a step that cannot be done is refused; a start that cannot go on is said in a message box"
exit $failed
