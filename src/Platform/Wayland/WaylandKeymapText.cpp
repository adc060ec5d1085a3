#include "WaylandKeymapText.h"

namespace {

// XKB key codes are evdev codes plus 8.
constexpr quint32 kEvdevOffset = 8;

} // namespace

void WaylandKeymapText::addKey(quint32 evdevCode, const QByteArray& keysym, const char* modifier) {
    const QByteArray name = "<E" + QByteArray::number(evdevCode) + ">";
    keycodes += " " + name + " = " + QByteArray::number(evdevCode + kEvdevOffset) + ";\n";
    symbols += " key " + name + " { [ " + keysym + " ] };\n";
    if (modifier)
        symbols += " modifier_map " + QByteArray(modifier) + " { " + name + " };\n";
}

QByteArray WaylandKeymapText::text() const {
    return "xkb_keymap {\n"
           "xkb_keycodes \"marblequill\" {\n minimum = 8;\n maximum = 255;\n" +
           keycodes +
           "};\n"
           "xkb_types \"marblequill\" { include \"complete\" };\n"
           "xkb_compatibility \"marblequill\" { include \"complete\" };\n"
           "xkb_symbols \"marblequill\" {\n" +
           symbols + "};\n};\n";
}
