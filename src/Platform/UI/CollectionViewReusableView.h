#pragma once

#include <QString>
#include <QWidget>

template <class View> class CollectionViewReuseQueue;

// A view that a collection view recycles: section headers derive from it directly, items through
// CollectionViewItem. A recycled view is hidden, reset through prepareForReuse and kept for the
// next element shown with the same reuse identifier.
class CollectionViewReusableView : public QWidget {
    Q_OBJECT
public:
    explicit CollectionViewReusableView(QWidget* parent = nullptr);

    // The identifier the view was made for; empty for a view the collection view did not make.
    QString reuseIdentifier() const { return identifier; }

    // Called when the view leaves the screen: drop everything of the element it showed.
    virtual void prepareForReuse() {}

private:
    template <class View> friend class CollectionViewReuseQueue;

    QString identifier;
};
