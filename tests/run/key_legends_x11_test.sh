#!/usr/bin/env bash
# The key legends follow the X server's keyboard layout: with "setxkbmap de"
# the picture prints German legends (Y and Z swapped, the ISO key beside left
# Shift, the tall Enter), with "setxkbmap us" the ANSI board; a choice in the
# menu's "Key legends" outlasts the program and wins over the X server's.
# Screenshots: key-legends-de.png, key-legends-us.png, key-legends-fr-chosen.png.
bin=$1
source "$(dirname "$0")/common.sh"

start_simulated_keyboard "$bin"
in_x_session 1400x900 '
    start_window_manager
    run_with_layout() { # layout, picture name; the output lands in $work/<picture name>.out
        setxkbmap "$1"
        QT_LOGGING_RULES=qv71t.ui.info=true "$bin/qv71t-keyboard" >"$work/$2.out" 2>&1 & app=$!
        window=$(wait_for_main_window) || { step "no main window ($1)"; return 1; }
        xdotool mousemove 1 1
        sleep 0.5
        import -window "$window" "$shots/$2"
        "$bin/qv71t-keyboard" /kill
        wait $app && step "ended $2"
    }
    run_with_layout de key-legends-de.png
    grep -q "key legends: auto (German)" "$work/key-legends-de.png.out" && step german
    run_with_layout us key-legends-us.png
    grep -q "key legends: auto (English (US))" "$work/key-legends-us.png.out" && step english
    # The extra ISO key shows on the German board only; the Z key prints differently.
    iso=$(grep -m1 "^KEY_056=" "$bin/Skins/Main.ini" | cut -d= -f2 | tr -d "\r" |
          awk -F, "{ print \$3 \"x\" \$4 \"+\" \$1 \"+\" \$2 }")
    [ "$(colours_in "$shots/key-legends-de.png" "$iso")" != "$(colours_in "$shots/key-legends-us.png" "$iso")" ] &&
        step shapes-differ
    zkey=$(grep -m1 "^KEY_02C=" "$bin/Skins/Main.ini" | cut -d= -f2 | tr -d "\r" |
           awk -F, "{ print \$3 \"x\" \$4 \"+\" \$1 \"+\" \$2 }")
    ! cmp -s <(convert "$shots/key-legends-de.png" -crop "$zkey" +repage rgb:-) \
              <(convert "$shots/key-legends-us.png" -crop "$zkey" +repage rgb:-) && step legends-differ
    # A stored choice wins over the X server (still "us").
    conf=$(grep -l dwLanguageId -r "$XDG_CONFIG_HOME" | head -n 1)
    [ -n "$conf" ] && sed -i "s/^KeyLegends=.*//" "$conf" && echo "KeyLegends=fr" >>"$conf"
    run_with_layout us key-legends-fr-chosen.png
    grep -q "key legends: fr (French)" "$work/key-legends-fr-chosen.png.out" && step chosen-wins
' || true
show_steps
for picture in key-legends-de.png key-legends-us.png key-legends-fr-chosen.png; do
    expect_step "ended $picture" "the configurator did not end cleanly ($picture)"
done
expect_step german "the key view did not follow the X server's German layout"
expect_step english "the key view did not follow the X server's US layout"
expect_step shapes-differ "the German board did not show the ISO key"
expect_step legends-differ "the Z key printed the same on German and US boards"
expect_step chosen-wins "the stored legend choice did not win over the X server's layout"
echo "PASS"
