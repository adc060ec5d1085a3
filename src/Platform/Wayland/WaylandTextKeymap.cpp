#include "WaylandTextKeymap.h"

#include "Platform/Wayland/WaylandKeymapText.h"

#include <QList>

#include <algorithm>

namespace {

quint32 evdevCodeOfKey(size_t index) {
    return WaylandTextKeymap::unassignedEvdevCodes.at(index);
}

QByteArray keymapFor(const std::vector<char32_t>& codePoints) {
    WaylandKeymapText keymap;
    for (size_t i = 0; i < codePoints.size(); ++i)
        keymap.addKey(evdevCodeOfKey(i),
                      "U" + QByteArray::number(quint32(codePoints.at(i)), 16).toUpper());
    return keymap.text();
}

} // namespace

std::vector<WaylandTextKeymap> WaylandTextKeymap::forText(const QString& text) {
    std::vector<WaylandTextKeymap> maps;
    std::vector<char32_t> distinct;
    std::vector<quint32> keys;
    for (const char32_t codePoint : text.toUcs4()) {
        auto found = std::find(distinct.begin(), distinct.end(), codePoint);
        if (found == distinct.end() && distinct.size() == unassignedEvdevCodes.size()) {
            maps.push_back(WaylandTextKeymap(distinct, std::move(keys)));
            distinct.clear();
            keys.clear();
            found = distinct.end();
        }
        if (found == distinct.end()) {
            distinct.push_back(codePoint);
            found = distinct.end() - 1;
        }
        keys.push_back(evdevCodeOfKey(size_t(found - distinct.begin())));
    }
    if (!keys.empty())
        maps.push_back(WaylandTextKeymap(distinct, std::move(keys)));
    return maps;
}

WaylandTextKeymap::WaylandTextKeymap(const std::vector<char32_t>& codePoints,
                                     std::vector<quint32> keys)
    : keymapText(keymapFor(codePoints))
    , keySequence(std::move(keys)) {}
