#include "SearchBarView.h"

#include "Models/Emoji.h"
#include "Platform/Desktop/FontPoints.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/UI/SystemColor.h"
#include "Search/SearchManager.h"
#include "Views/SymbolTint.h"

#include <QAction>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QSignalBlocker>
#include <QToolButton>

namespace {

constexpr int sideInset = 8;
constexpr int verticalInset = 4;
constexpr int fieldToButton = 4;
constexpr int fieldMinimumHeight = 28;
constexpr int buttonSide = 24;
constexpr int fieldPoints = 14;

// Rounded, and the same frame with or without focus: the field has no focus ring.
const char* const fieldStyle = "QLineEdit { border: 1px solid palette(mid); border-radius: 8px;"
                               " padding: 0 4px; background: palette(base); }";

QIcon firstThemeIcon(const QStringList& names) {
    for (const QString& name : names) {
        const QIcon icon = QIcon::fromTheme(name);
        if (!icon.isNull())
            return icon;
    }
    return {};
}

} // namespace

SearchBarView::SearchBarView(QWidget* parent)
    : QWidget(parent)
    , searchField_(new QLineEdit(this))
    , menuButton_(new QToolButton(this))
    , magnifierSymbol_(firstThemeIcon(magnifierSymbols))
    , menuSymbol_(firstThemeIcon(menuSymbols)) {
    setObjectName(QStringLiteral("searchBarView"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setUpSearchField();
    setUpMenuButton();
    tintSymbols();

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(sideInset, verticalInset, sideInset, verticalInset);
    layout->setSpacing(fieldToButton);
    layout->addWidget(searchField_, 1);
    layout->addWidget(menuButton_, 0, Qt::AlignVCenter);
}

void SearchBarView::setUpSearchField() {
    searchField_->setObjectName(QStringLiteral("emojiSearchField"));
    searchField_->setAccessibleName(QStringLiteral("Search emoji"));
    searchField_->setPlaceholderText(QStringLiteral("Search emoji..."));
    searchField_->setFont(FontPoints::systemFont(fieldPoints));
    searchField_->setStyleSheet(QLatin1String(fieldStyle));
    searchField_->setMinimumHeight(fieldMinimumHeight);
    searchField_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    searchField_->setClearButtonEnabled(true);
    if (!magnifierSymbol_.isNull())
        magnifierAction_ = searchField_->addAction(magnifierSymbol_, QLineEdit::LeadingPosition);
    searchOnTextChange();
    searchField_->installEventFilter(this);
}

void SearchBarView::setUpMenuButton() {
    menuButton_->setObjectName(QStringLiteral("menuButton"));
    menuButton_->setAccessibleName(QStringLiteral("Menu"));
    menuButton_->setToolTip(QStringLiteral("Menu"));
    menuButton_->setAutoRaise(true);
    menuButton_->setFocusPolicy(Qt::NoFocus);
    menuButton_->setFixedSize(buttonSide, buttonSide);
    if (menuSymbol_.isNull())
        menuButton_->setText(QStringLiteral("..."));
    connect(menuButton_, &QToolButton::clicked, this, &SearchBarView::showMenu);
}

void SearchBarView::tintSymbols() {
    const QColor tint = SystemColor::secondaryLabel();
    if (magnifierAction_)
        magnifierAction_->setIcon(
            SymbolTint::tintedIcon(magnifierSymbol_, tint, devicePixelRatioF()));
    if (!menuSymbol_.isNull())
        menuButton_->setIcon(SymbolTint::tintedIcon(menuSymbol_, tint, devicePixelRatioF()));
}

void SearchBarView::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        tintSymbols();
}

void SearchBarView::connectTo(SearchManager& manager) {
    searchManager_ = &manager;
    manager.onSearchResults = [bar = QPointer<SearchBarView>(this)](QList<Emoji> results) {
        NotificationCenter::defaultCenter().post(searchResultsDidChangeNotification, bar.data(),
                                                 {{resultsKey, QVariant::fromValue(results)}});
    };
    // Text typed before the catalogue arrived has not been searched yet.
    if (!searchField_->text().isEmpty())
        performSearch(searchField_->text());
}

void SearchBarView::deliverPendingSearch() {
    if (searchManager_)
        searchManager_->deliverPendingSearch();
}

// Only the search is kept out: blocking the field's signals would also keep its clear button
// from noticing that the text is gone.
void SearchBarView::clear() {
    disconnect(searchConnection_);
    // Not QLineEdit::clear(), which keeps the edit history for undo: the field lives as long as
    // the process, and every query ever typed would stay in it.
    searchField_->setText(QString());
    searchOnTextChange();
    if (searchManager_)
        searchManager_->cancelPendingSearch();
}

void SearchBarView::searchOnTextChange() {
    searchConnection_ =
        connect(searchField_, &QLineEdit::textChanged, this, &SearchBarView::performSearch);
}

// Passed on as typed: the search manager normalises queries itself.
void SearchBarView::performSearch(const QString& text) {
    if (!text.isEmpty()) {
        if (searchManager_)
            searchManager_->searchDebounced(text);
        return;
    }
    if (searchManager_)
        searchManager_->cancelPendingSearch();
    NotificationCenter::defaultCenter().post(searchClearedNotification, this);
}

// Escape while editing is taken here so that the field keeps its text.
bool SearchBarView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == searchField_ && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape)
        return true;
    return QWidget::eventFilter(watched, event);
}

void SearchBarView::showMenu() {
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QAction* quit = menu->addAction(QStringLiteral("Quit"));
    quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    connect(quit, &QAction::triggered, qApp, &QCoreApplication::quit);
    menu->popup(menuButton_->mapToGlobal(QPoint(0, menuButton_->height())));
}

QSize SearchBarView::sizeHint() const {
    return {QWidget::sizeHint().width(), barHeight};
}
