#include "X11Atoms.h"

#include <algorithm>
#include <cstdlib>

namespace {

// The entries of `wanted` not yet in `known`, each once.
template <typename Key, typename Value, typename List>
std::vector<Key> missing(const List& wanted, const std::map<Key, Value>& known) {
    std::vector<Key> result;
    for (const Key& key : wanted) {
        if (!known.count(key) && std::find(result.begin(), result.end(), key) == result.end())
            result.push_back(key);
    }
    return result;
}

} // namespace

xcb_atom_t X11Atoms::atom(const QByteArray& name) {
    return atoms({name}).front();
}

std::vector<xcb_atom_t> X11Atoms::atoms(const QList<QByteArray>& names) {
    const std::vector<QByteArray> unknown = missing(names, byName);
    std::vector<xcb_intern_atom_cookie_t> cookies;
    for (const QByteArray& name : unknown)
        cookies.push_back(xcb_intern_atom(connection, 0, name.size(), name.constData()));
    for (std::size_t i = 0; i < unknown.size(); ++i) {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookies[i], nullptr);
        const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        byName[unknown[i]] = atom;
        if (atom != XCB_ATOM_NONE)
            byAtom[atom] = unknown[i];
    }
    std::vector<xcb_atom_t> result;
    for (const QByteArray& name : names)
        result.push_back(byName[name]);
    return result;
}

QByteArray X11Atoms::name(xcb_atom_t atom) {
    return names({atom}).front();
}

QList<QByteArray> X11Atoms::names(const std::vector<xcb_atom_t>& atoms) {
    const std::vector<xcb_atom_t> unknown = missing(atoms, byAtom);
    std::vector<xcb_get_atom_name_cookie_t> cookies;
    for (xcb_atom_t atom : unknown)
        cookies.push_back(xcb_get_atom_name(connection, atom));
    for (std::size_t i = 0; i < unknown.size(); ++i) {
        xcb_get_atom_name_reply_t* reply = xcb_get_atom_name_reply(connection, cookies[i], nullptr);
        QByteArray name;
        if (reply)
            name = QByteArray(xcb_get_atom_name_name(reply), xcb_get_atom_name_name_length(reply));
        std::free(reply);
        byAtom[unknown[i]] = name;
        if (!name.isEmpty())
            byName[name] = unknown[i];
    }
    QList<QByteArray> result;
    for (xcb_atom_t atom : atoms)
        result.append(byAtom[atom]);
    return result;
}
