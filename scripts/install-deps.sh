#!/usr/bin/env bash
# Installs the Debian packages Marblequill needs to build, run and test, when missing: Debian 12
# (bookworm) and Debian 13 (trixie), whose names differ in a few places (chosen below).
set -euo pipefail

# Names that differ between releases. Unknown releases take the newest names known here.
release="$(. /etc/os-release 2>/dev/null && echo "${VERSION_ID:-}")"
case "$release" in
12)
    # clang 14; the SVG icon engine comes with the SVG library; KWin 5's portal backend is a Qt 5
    # program, and kglobalaccel is KF5's
    clang_runtime=libclang-rt-14-dev
    svg_icon_engine=libqt6svg6
    kde_shortcuts=(qtwayland5 libkf5globalaccel-bin)
    current_desktops=()
    ;;
*)
    # Debian 13: clang 19; the SVG icon engine is a package of its own; Plasma 6 is Qt 6 (its
    # Wayland platform is already listed below) and runs kglobalacceld
    clang_runtime=libclang-rt-19-dev
    svg_icon_engine=qt6-svg-plugins
    kde_shortcuts=(kglobalacceld)
    # Plasma 6 and GNOME 48 headless: KWin 6's RemoteDesktop portal grants a keyboard only with
    # PipeWire running and KWin's common parts (its screencast protocol) in place;
    # plasma-workspace brings the permission dialog and the pre-authorization the KDE tests
    # give; GNOME Shell with its portal backend
    current_desktops=(pipewire kwin-common plasma-workspace gnome-shell xdg-desktop-portal-gnome)
    ;;
esac

packages=(
    # build
    cmake ninja-build g++ pkg-config git
    qt6-base-dev qt6-base-dev-tools
    libxcb1-dev libxcb-xtest0-dev libxcb-xinput-dev libxcb-keysyms1-dev libxcb-ewmh-dev
    libxcb-res0-dev libxcb-icccm4-dev libxcb-xkb-dev libxkbcommon-dev libxkbcommon-x11-dev
    libfontconfig-dev libharfbuzz-dev libfreetype-dev
    libcpp-httplib-dev zlib1g-dev libbrotli-dev libssl-dev
    libwayland-dev
    libbenchmark-dev
    # catalogue builder: the reference font's shaping (hb-shape) and SVG images (rsvg-convert)
    nodejs npm libharfbuzz-bin librsvg2-bin
    # run: the colour emoji font, the symbols of the tabs and the search bar (Adwaita's are
    # SVG only, so Qt needs its SVG icon engine to draw them)
    fonts-noto-color-emoji fontconfig adwaita-icon-theme qt6-wayland "$svg_icon_engine"
    # tests
    xvfb openbox xdotool xclip zenity x11-utils imagemagick
    # light and dark desktop themes as a GTK desktop sets them, read by Qt's GTK platform theme
    qt6-gtk-platformtheme
    # typing targets: a terminal without a paste key, and a VTE terminal; keyboard layouts
    xterm lxterminal x11-xkb-utils
    # Wayland tests: a headless wlroots compositor, a terminal to type into, screenshots and
    # the clipboard read from outside
    sway foot grim wl-clipboard
    # packaging checks: read-only squashfs mounts, cpack's .deb tools, desktop entry validation,
    # a fresh Debian root for the package, Debian's judgement of the package, the mirror asked
    # whether it answers
    squashfs-tools dpkg-dev file desktop-file-utils debootstrap lintian curl
    # CI's Debian 13 root (scripts/ci-debian13.sh): made with mmdebstrap, its tests behind a
    # loopback interface of their own
    mmdebstrap iproute2
    # fuzzing (libFuzzer and the sanitizer runtimes come with clang)
    clang "$clang_runtime"
)

# Without what they recommend: KWin's would bring the whole Plasma desktop.
lean_packages=(
    # KDE Plasma's routes on Wayland: a headless KWin with the desktop's portal and its KDE
    # backend (on Debian 12 a Qt 5 program, so Qt 5's Wayland platform), and kglobalaccel
    kwin-wayland xdg-desktop-portal xdg-desktop-portal-kde "${kde_shortcuts[@]}"
    # X11 applications on a Wayland desktop (the KDE tests type into an xterm under Xwayland)
    xwayland
    # Plasma's terminal as a typing target (foot dies on KWin's virtual output, which has no
    # physical size)
    konsole
    # GNOME's terminal as a typing target (it brings the session bus its server runs on)
    gnome-terminal
    # editors whose Ctrl+V is not paste, as typing targets: GUI Emacs (about 160 MB with what it
    # needs) and gvim (about 33 MB)
    emacs-gtk vim-gtk3
    # a real tray for the tray icon's test: Xfce's panel, both a status notifier host and a
    # system tray
    xfce4-panel
    # window managers that bind Alt+click on the windows they manage, for the Alt+click test
    # (Marco needs MATE's settings schemas)
    xfwm4 metacity marco mate-settings-daemon-common kwin-x11
    "${current_desktops[@]}"
)

# The applications tests/e2e/tst_ApplicationMatrix.cpp types into (label "apps"), also without
# what they recommend: about 290 MB to download and 1 GB on disk, LibreOffice Writer 280 MB of it.
application_packages=(
    firefox-esr chromium mousepad kwrite libreoffice-writer
    xfce4-terminal kitty alacritty rxvt-unicode tmux vim
    # a clipboard manager that copies every new clipboard at once
    copyq
)

not_installed() {
    for package in "$@"; do
        dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" \
            || echo "$package"
    done
}

read -r -a missing <<<"$(not_installed "${packages[@]}" | tr '\n' ' ')"
read -r -a missing_lean <<<"$(not_installed "${lean_packages[@]}" | tr '\n' ' ')"
read -r -a missing_apps <<<"$(not_installed "${application_packages[@]}" | tr '\n' ' ')"
# Node.js from another source may already provide npm.
if command -v npm >/dev/null 2>&1; then
    missing=("${missing[@]/npm}")
    missing=("${missing[@]/nodejs}")
fi
read -r -a missing <<<"${missing[*]}"
[ ${#missing[@]} -eq 0 ] && [ ${#missing_lean[@]} -eq 0 ] && [ ${#missing_apps[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
echo "Installing: ${missing[*]} ${missing_lean[*]} ${missing_apps[*]}"
$sudo apt-get update -q
[ ${#missing[@]} -eq 0 ] ||
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q "${missing[@]}"
[ ${#missing_lean[@]} -eq 0 ] ||
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends \
        "${missing_lean[@]}"
[ ${#missing_apps[@]} -eq 0 ] ||
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends \
        "${missing_apps[@]}"
