#include "WaylandTextKeymap.h"

#include <QList>

#include <algorithm>

namespace {

// XKB key codes start at 8; evdev code 0 is reserved, so the first key is XKB code 9.
constexpr quint32 kEvdevOffset = 8;
constexpr quint32 kFirstEvdevCode = 1;

QByteArray keyName(qsizetype index) {
    return "<K" + QByteArray::number(index) + ">";
}

QByteArray keymapFor(const QList<char32_t>& codePoints) {
    const quint32 lastCode = kFirstEvdevCode + quint32(codePoints.size()) - 1 + kEvdevOffset;
    QByteArray keycodes = "xkb_keycodes \"marblequill\" {\n minimum = 8;\n maximum = " +
                          QByteArray::number(std::max(lastCode, kEvdevOffset + 1)) + ";\n";
    QByteArray symbols = "xkb_symbols \"marblequill\" {\n";
    for (qsizetype i = 0; i < codePoints.size(); ++i) {
        keycodes += " " + keyName(i) + " = " +
                    QByteArray::number(kFirstEvdevCode + quint32(i) + kEvdevOffset) + ";\n";
        symbols += " key " + keyName(i) + " { [ U" +
                   QByteArray::number(quint32(codePoints.at(i)), 16).toUpper() + " ] };\n";
    }
    return "xkb_keymap {\n" + keycodes + "};\n" +
           "xkb_types \"marblequill\" { include \"complete\" };\n"
           "xkb_compatibility \"marblequill\" { include \"complete\" };\n" +
           symbols + "};\n};\n";
}

} // namespace

WaylandTextKeymap::WaylandTextKeymap(const QString& text) {
    QList<char32_t> distinct;
    for (const char32_t codePoint : text.toUcs4()) {
        qsizetype index = distinct.indexOf(codePoint);
        if (index < 0) {
            index = distinct.size();
            distinct.append(codePoint);
        }
        keySequence.push_back(kFirstEvdevCode + quint32(index));
    }
    keymapText = keymapFor(distinct);
}
