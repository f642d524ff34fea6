#!/bin/sh
# xfwm4 and xfce4-panel (holding only its tray) on the current display and
# session bus, with the settings of tests/shell/xfce4-panel.xml in $HOME;
# xfwm4 alone with --no-panel; with --replace, xfwm4 takes the display from
# the window manager running there; with --settings-only, only the settings
# daemon runs (for a test that starts and replaces xfwm4 itself).
# Their settings daemon is started here, in that home, before them: the bus
# would otherwise start one in the user's. All three stop with this script.
panel=yes
replace=
settingsOnly=
for option in "$@"; do
    case "$option" in
        --no-panel) panel= ;;
        --settings-only) settingsOnly=yes ;;
        --replace) replace=--replace ;;
    esac
done
dir="$HOME/.config/xfce4/xfconf/xfce-perchannel-xml"
mkdir -p "$dir"
cp "$(dirname "$0")/xfce4-panel.xml" "$dir/"
for d in /usr/lib/*/xfce4/xfconf /usr/lib/xfce4/xfconf /usr/libexec; do
    if [ -x "$d/xfconfd" ]; then
        "$d/xfconfd" &
        settings=$!
        break
    fi
done
until dbus-send --session --print-reply --dest=org.freedesktop.DBus / \
    org.freedesktop.DBus.NameHasOwner string:org.xfce.Xfconf 2>/dev/null | grep -q true; do
    sleep 0.05
done
if [ -n "$settingsOnly" ]; then
    trap 'kill $settings 2>/dev/null; exit 0' TERM INT
    wait $settings
    exit 0
fi
xfwm4 $replace &
manager=$!
if [ -z "$panel" ]; then
    trap 'kill $manager $settings 2>/dev/null; exit 0' TERM INT
    wait $manager
    kill $settings 2>/dev/null
    exit 0
fi
xfce4-panel &
panel=$!
trap 'kill $panel $manager $settings 2>/dev/null; exit 0' TERM INT
wait $panel
kill $manager $settings 2>/dev/null
