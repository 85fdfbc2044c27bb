#!/bin/sh
# Removes what the installation of Quorin Pro put in place, and nothing else.
#   --user [--data]  as the user: the plug-in records, preferences and logs (with --data also the
#                    projects, stills and LUTs)
#   --system         as administrator (through the root-owned helper): the programs, the plug-in
#                    service and extension, resources, desktop entry and icon under the install prefix
# The prefix is the one this script was installed into: <prefix>/share/quorin-pro/uninstall.sh.
set -u

here=$(cd "$(dirname "$0")" && pwd -P) || exit 1
prefix=$(cd "$here/../.." && pwd -P) || exit 1

user=false
system=false
data=false
for argument in "$@"; do
    case "$argument" in
        --user) user=true ;;
        --system) system=true ;;
        --data) data=true ;;
        *) echo "uninstall.sh: unknown argument: $argument" >&2; exit 2 ;;
    esac
done

if [ "$user" = true ]; then
    home=${HOME:?}
    data_home=${XDG_DATA_HOME:-$home/.local/share}
    config_home=${XDG_CONFIG_HOME:-$home/.config}
    state_home=${XDG_STATE_HOME:-$home/.local/state}
    rm -f "$data_home/FxPlug/Plugins/com.quorinpro.fxplug.service.json"
    rm -f "$config_home/com.quorinpro.app.json" "$config_home/com.quorinpro.app.json.lock"
    rm -f "$config_home/com.quorinpro.fxplug.service.json" "$config_home/com.quorinpro.fxplug.service.json.lock"
    rm -rf "$state_home/Quorin Pro"
    if [ "$data" = true ]; then
        rm -rf "$data_home/Quorin Pro"
    fi
fi

if [ "$system" = true ]; then
    rm -f "$prefix/bin/quorin-pro" "$prefix/bin/quorin-pro-cst"
    rm -f "$prefix/share/applications/quorin-pro.desktop"
    rm -f "$prefix/share/icons/hicolor/scalable/apps/quorin-pro.svg"
    rm -rf "$prefix/share/Quorin Pro" "$prefix/libexec/quorin-pro" "$prefix/lib/quorin-pro"
    # Last, since this script lives there.
    rm -rf "$prefix/share/quorin-pro"
fi
exit 0
