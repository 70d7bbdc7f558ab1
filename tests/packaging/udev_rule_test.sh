#!/usr/bin/env bash
# Evaluates the keyboard's udev rule against the hidraw nodes of a few devices
# and checks which of them the seat's user gets ("uaccess"). A small evaluator
# of the rule forms the file uses: ==, != on ACTION/SUBSYSTEM/KERNEL and
# ATTRS{...} (here looked up among the attributes of the node and its
# parents together), GOTO, LABEL, TAG+=.
set -euo pipefail
rules=${1:?usage: udev_rule_test.sh RULES_FILE}

# evaluate "ATTR=VALUE ..." -> prints "uaccess" or "none"
evaluate() {
    local -A attr=()
    local pair
    for pair in $1; do attr[${pair%%=*}]=${pair#*=}; done
    local skipping="" tagged=0 line part key op pattern matched ok
    local -a parts
    while IFS= read -r line || [ -n "$line" ]; do
        [[ $line =~ ^[[:space:]]*(#|$) ]] && continue
        if [ -n "$skipping" ]; then
            [[ $line == *"LABEL=\"$skipping\""* ]] && skipping=""
            continue
        fi
        IFS=',' read -r -a parts <<< "$line"
        ok=1
        for part in "${parts[@]}"; do
            part="${part#"${part%%[![:space:]]*}"}"
            if [[ $part =~ ^([A-Z]+)(\{([A-Za-z]+)\})?(==|!=)\"(.*)\"$ ]]; then
                key=${BASH_REMATCH[3]:-${BASH_REMATCH[1]}}
                op=${BASH_REMATCH[4]}
                pattern=${BASH_REMATCH[5]}
                matched=0
                # shellcheck disable=SC2053 # the rule's value is a glob
                [[ -v attr[$key] && ${attr[$key]} == $pattern ]] && matched=1
                if { [ "$op" = "==" ] && [ $matched = 0 ]; } || { [ "$op" = "!=" ] && [ $matched = 1 ]; }; then ok=0; fi
            fi
        done
        [ $ok = 1 ] || continue
        for part in "${parts[@]}"; do
            part="${part#"${part%%[![:space:]]*}"}"
            if [[ $part =~ ^GOTO=\"(.*)\"$ ]]; then skipping=${BASH_REMATCH[1]}; break; fi
            [[ $part == 'TAG+="uaccess"' ]] && tagged=1
            if [[ $part == MODE=* ]]; then echo "the rule sets a mode: $part" >&2; exit 2; fi
        done
    done < "$rules"
    if [ $tagged = 1 ]; then echo uaccess; else echo none; fi
}

status=0
check() { # expected description
    local got
    got=$(evaluate "$2")
    if [ "$got" != "$1" ]; then
        echo "FAIL: expected $1, got $got for: $2" >&2
        status=1
    fi
}

common="ACTION=add SUBSYSTEM=hidraw KERNEL=hidraw3"
# The keyboard's command/notification interface: the tools open it.
check uaccess "$common idVendor=0c45 idProduct=7903 bInterfaceNumber=01 bInterfaceClass=03 bInterfaceSubClass=00 bInterfaceProtocol=00"
check uaccess "$common idVendor=320f idProduct=505b bInterfaceNumber=01 bInterfaceClass=03 bInterfaceSubClass=00 bInterfaceProtocol=00"
# Its boot-keyboard interface carries what is typed: not for the seat's user.
check none "$common idVendor=0c45 idProduct=7903 bInterfaceNumber=00 bInterfaceClass=03 bInterfaceSubClass=01 bInterfaceProtocol=01"
check none "$common idVendor=320f idProduct=505b bInterfaceNumber=00 bInterfaceClass=03 bInterfaceSubClass=01 bInterfaceProtocol=01"
# Other devices, crossed id pairs, other subsystems and removals: nothing.
check none "$common idVendor=046d idProduct=c52b bInterfaceNumber=01 bInterfaceClass=03 bInterfaceSubClass=00 bInterfaceProtocol=00"
check none "$common idVendor=0c45 idProduct=505b bInterfaceNumber=01 bInterfaceClass=03 bInterfaceSubClass=00 bInterfaceProtocol=00"
check none "ACTION=add SUBSYSTEM=input KERNEL=event3 idVendor=0c45 idProduct=7903 bInterfaceClass=03 bInterfaceSubClass=00 bInterfaceProtocol=00"
check none "ACTION=remove SUBSYSTEM=hidraw KERNEL=hidraw3 idVendor=0c45 idProduct=7903 bInterfaceClass=03 bInterfaceSubClass=00 bInterfaceProtocol=00"
exit $status
