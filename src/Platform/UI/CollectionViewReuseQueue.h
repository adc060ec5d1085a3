#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QWidget>

#include <functional>

// The registered factories and the recycled views of one kind of element, per reuse identifier.
template <class View> class CollectionViewReuseQueue {
public:
    using Factory = std::function<View*()>;

    // Registering again replaces the factory; views made by the old one are dropped.
    void registerFactory(const QString& identifier, Factory factory) {
        qDeleteAll(pools.take(identifier));
        factories.insert(identifier, std::move(factory));
    }

    // A recycled view if there is one, else a new one on `parent`; null when nothing is
    // registered for the identifier.
    View* dequeue(const QString& identifier, QWidget* parent) {
        QList<View*>& pool = pools[identifier];
        if (!pool.isEmpty())
            return pool.takeLast();
        const auto factory = factories.constFind(identifier);
        if (factory == factories.constEnd())
            return nullptr;
        View* view = (*factory)();
        view->identifier = identifier;
        view->setParent(parent);
        return view;
    }

    // Hides the view and keeps it for reuse; a view without a registration is destroyed.
    void enqueue(View* view) {
        view->hide();
        view->prepareForReuse();
        if (factories.contains(view->identifier))
            pools[view->identifier].append(view);
        else
            view->deleteLater();
    }

private:
    QHash<QString, Factory> factories;
    QHash<QString, QList<View*>> pools;
};
