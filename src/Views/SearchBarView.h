#pragma once

#include <QIcon>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

class QAction;
class QLineEdit;
class QToolButton;
class SearchManager;

// The strip at the top of the picker: the search field and the "..." menu button. Every change
// of the field's text, typed or made by program code, starts a debounced search; the results,
// and the emptying of the field, are broadcast on the default notification center.
class SearchBarView : public QWidget {
    Q_OBJECT
public:
    // Object: the bar, or none once it is gone. User info: resultsKey holds a QList<Emoji>.
    static inline const QString searchResultsDidChangeNotification =
        QStringLiteral("SearchBarView.searchResultsDidChange");
    static inline const QString resultsKey = QStringLiteral("results");
    // Object: the bar. No user info.
    static inline const QString searchClearedNotification =
        QStringLiteral("SearchBarView.searchCleared");

    static constexpr int barHeight = 36;
    // The icon theme names of the field's magnifier and the menu button's ellipsis, the symbol
    // first, then what stands in for it.
    static inline const QStringList magnifierSymbols = {QStringLiteral("edit-find-symbolic"),
                                                        QStringLiteral("edit-find"),
                                                        QStringLiteral("system-search")};
    static inline const QStringList menuSymbols = {QStringLiteral("view-more-horizontal-symbolic"),
                                                   QStringLiteral("view-more-symbolic")};

    explicit SearchBarView(QWidget* parent = nullptr);

    // The field, for focus and keyboard navigation. Edit it through QLineEdit's own calls
    // (insert, backspace, setText): every change that emits textChanged searches, so nothing
    // else needs announcing.
    QLineEdit* internalSearchField() const { return searchField_; }

    // Searches with `manager` from now on, starting with what the field already holds. The bar
    // does not own it, and the results callback installed on it does not keep the bar alive.
    void connectTo(SearchManager& manager);
    // Announces the results of the field's text now if its search is still pending, so that
    // whatever acts on them next sees the text as it stands.
    void deliverPendingSearch();
    // Empties the field without announcing it: no search and no cleared notification follow,
    // and a pending search is dropped.
    void clear();

    QSize sizeHint() const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void setUpSearchField();
    void setUpMenuButton();
    // Paints the symbols in the palette's colour for secondary text, as the tabs paint theirs;
    // again whenever the palette changes.
    void tintSymbols();
    void searchOnTextChange();
    void performSearch(const QString& text);
    void showMenu();

    QPointer<SearchManager> searchManager_;
    QLineEdit* searchField_;
    QMetaObject::Connection searchConnection_;
    QToolButton* menuButton_;
    QIcon magnifierSymbol_;
    QIcon menuSymbol_;
    QAction* magnifierAction_ = nullptr;
};
