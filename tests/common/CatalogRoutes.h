#pragma once

#include <QString>

class ScriptedHttpServer;

// A catalogue folder (manifest.json, the lists beside it and emojis/<code point>.png) answered by a
// scripted server as the data service answers it: every file whole, with status 200.
class CatalogRoutes {
public:
    static void serve(ScriptedHttpServer& server, const QString& catalogDirectory);
    static QString imageRoute(const QString& codepoint);
};
