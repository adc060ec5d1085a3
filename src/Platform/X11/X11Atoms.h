#pragma once

#include <QByteArray>
#include <QList>

#include <xcb/xcb.h>

#include <map>
#include <vector>

// Atoms by name and names by atom on one connection, asked of the server once each and then
// remembered. Lists go to the server in one round trip.
class X11Atoms {
public:
    explicit X11Atoms(xcb_connection_t* connection)
        : connection(connection) {}

    // XCB_ATOM_NONE for a name the server could not intern.
    xcb_atom_t atom(const QByteArray& name);
    std::vector<xcb_atom_t> atoms(const QList<QByteArray>& names);
    // Empty for an atom the server does not know.
    QByteArray name(xcb_atom_t atom);
    QList<QByteArray> names(const std::vector<xcb_atom_t>& atoms);

private:
    xcb_connection_t* connection;
    std::map<QByteArray, xcb_atom_t> byName;
    std::map<xcb_atom_t, QByteArray> byAtom;
};
