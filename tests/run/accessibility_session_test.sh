#!/usr/bin/env bash
# The configurator as a screen reader sees it, from outside through AT-SPI on
# a private session bus: every control of the main window and of the key
# dialog is named, in English and in Chinese; and a key is reached, opened,
# remapped and applied with the keyboard alone (xdotool keys, no mouse),
# which the simulated keyboard then holds; Esc closes the key dialog.
bin=$1
source "$(dirname "$0")/common.sh"
tree="$(cd "$(dirname "$0")" && pwd)/accessibility_tree.py"
command -v xdotool >/dev/null || fail "xdotool is not installed"
/usr/bin/python3 -c "import pyatspi" 2>/dev/null || fail "python3-pyatspi is not installed"
launcher=/usr/libexec/at-spi-bus-launcher
[ -x "$launcher" ] || fail "at-spi2-core is not installed"

start_simulated_keyboard "$bin"
in_x_session --dbus 1400x900 '
    start_window_manager
    start_tray_host
    # The accessibility bus of this session, as a desktop starts it.
    "$1" --launch-immediately >"$work/a11y.out" 2>&1 &
    wait_until dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus \
        org.a11y.Bus.GetAddress >/dev/null 2>&1 || { step "no accessibility bus"; exit 1; }
    atspi() { /usr/bin/python3 "'"$tree"'" "$@"; }
    focused_name() { atspi focused 2>/dev/null | cut -d"|" -f2-; }
    # Presses `$1` until the focused control is named `$2` (at most `$3` times).
    tab_to() {
        local i
        for i in $(seq 0 "$3"); do
            echo "$(focused_name)" >>"$work/focus.log"
            [ "$(focused_name)" = "$2" ] && return 0
            xdotool key --clearmodifiers "$1"
            sleep 0.15
        done
        [ "$(focused_name)" = "$2" ]
    }
    export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1

    for lang in 0409 0804; do
        case $lang in 0409) locale=en_US.UTF-8 name=en ;; *) locale=zh_CN.UTF-8 name=zh ;; esac
        export XDG_CONFIG_HOME="$work/config-$name"
        mkdir -p "$XDG_CONFIG_HOME"
        LANG=$locale LC_ALL=$locale QT_LOGGING_RULES=qv71t.app.info=true \
            "$bin/qv71t-keyboard" >"$work/app-$name.out" 2>&1 & app=$!
        caption=$(text_of MAIN_CAPTION $lang)
        window=$(wait_for_window_titled "$caption") || { step "$name: no main window"; kill $app; continue; }
        wait_for_read "$work/app-$name.out"
        xdotool mousemove 1 1
        atspi wait-window "$caption" || step "$name: the main window is not in the tree"
        atspi check "$caption" >"$work/tree-$name.txt" 2>&1 && step "$name: main window named"
        named=$(sed -n "s/^named controls: //p" "$work/tree-$name.txt")
        [ "${named:-0}" -ge 130 ] && step "$name: keys and controls in the tree"

        # From the keyboard alone: Tab into the key picture (Esc), the arrows to A.
        xdotool windowactivate --sync "$window"
        sleep 0.3
        esc=$(text_of IDS_KEYBOARD_ESC $lang)
        a=$(text_of IDS_KEYBOARD_A $lang)
        if tab_to Tab "$esc" 12; then
            step "$name: Tab reached the key picture"
            xdotool key Down Down Down Right
            sleep 0.3
            # A says its assignment once the English run has remapped it.
            case "$(focused_name)" in "$a" | "$a, "* | "$a，"*) step "$name: arrows reached A" ;; esac
            import -window "$window" "$shots/focus-on-key-$name.png"
        fi
        if [ "$name" = en ] && [ "$(focused_name)" = "$a" ]; then
            xdotool key Return
            dialog_title=$(text_of COMPOSITE_TITLE $lang)
            if dialog=$(wait_for_window_titled "$dialog_title"); then
                step "en: Enter opened the key dialog"
                atspi check "$dialog_title" >"$work/dialog-tree-en.txt" 2>&1 && step "en: key dialog named"
                [ "$(focused_name)" = "$(text_of ACC_KEY_FIELD $lang)" ] && step "en: focus in the key field"
                xdotool key Return   # the wait for a key
                sleep 0.2
                import -window "$dialog" "$shots/press-a-key.png"
                xdotool key b
                sleep 0.2
                tab_to Tab "$(text_of MACRO_OK $lang)" 20 && xdotool key Return
                wait_until_gone "$dialog" && step "en: OK by keyboard closed the dialog"
                tab_to Tab "$(text_of PROFILE_APPLY $lang)" 60 && xdotool key Return &&
                    step "en: Apply pressed by keyboard"
                wait_until main_window_idle
                sleep 1
                "$bin/qv71tctl" keys >"$work/keys.txt" 2>&1
                grep -q "^A .*key:B\|^A: .*B\|^A[[:space:]].*B" "$work/keys.txt" && step "en: the keyboard holds A = B"
            fi
        fi
        # In Chinese: the key dialog opened by Enter is named too, and Esc closes it.
        if [ "$name" = zh ] && [ "$(focused_name)" != "$esc" ]; then
            xdotool key Return
            dialog_title=$(text_of COMPOSITE_TITLE $lang)
            if dialog=$(wait_for_window_titled "$dialog_title"); then
                atspi check "$dialog_title" >"$work/dialog-tree-zh.txt" 2>&1 && step "zh: key dialog named"
                import -window "$dialog" "$shots/key-dialog-zh.png"
                xdotool key Escape
                wait_until_gone "$dialog" && step "zh: Esc closed the key dialog"
            fi
        fi
        "$bin/qv71t-keyboard" /kill
        wait $app
    done
' "$launcher" || true
show_steps
grep -h "UNNAMED\|^no window" "$work"/tree-*.txt "$work"/dialog-tree-*.txt 2>/dev/null || true
cat "$work/keys.txt" 2>/dev/null
echo "--- focus on the way"; tr "\n" "," <"$work/focus.log" 2>/dev/null || true; echo
for lang in en zh; do
    expect_step "$lang: main window named" "a control of the main window has no name ($lang)"
    expect_step "$lang: keys and controls in the tree" "the keys are not in the accessibility tree ($lang)"
    expect_step "$lang: Tab reached the key picture" "Tab did not reach the key picture ($lang)"
    expect_step "$lang: arrows reached A" "the arrow keys did not reach A ($lang)"
done
expect_step "en: Enter opened the key dialog" "Enter on A did not open the key dialog"
expect_step "en: key dialog named" "a control of the key dialog has no name"
expect_step "en: focus in the key field" "the key dialog did not open with the focus in the key field"
expect_step "en: OK by keyboard closed the dialog" "Tab and Enter did not reach and press OK"
expect_step "en: Apply pressed by keyboard" "Tab and Enter did not reach and press Apply"
expect_step "en: the keyboard holds A = B" "the remap done by keyboard did not reach the keyboard"
expect_step "zh: key dialog named" "a control of the key dialog has no name (zh)"
expect_step "zh: Esc closed the key dialog" "Esc did not close the key dialog"
echo "PASS"
