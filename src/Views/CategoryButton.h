#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QIcon>
#include <QVariantAnimation>

#include <optional>

// One square tab of the category tab bar: a theme symbol, or the category's icon emoji as its
// title, on a rounded highlight that shows hover and selection in the accent colour.
class CategoryButton : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int side = 28;

    explicit CategoryButton(QWidget* parent = nullptr);

    // Shows the first of `symbol`, then `fallback`, that the icon theme can draw. Returns false,
    // leaving the content as it was, when neither can be drawn.
    bool configureWithSymbol(const QString& symbol, const std::optional<QString>& fallback,
                             const QString& categoryId, const QString& categoryName);
    // Shows `text` as the title instead of a symbol.
    void configureWithText(const QString& text, const QString& categoryId,
                           const QString& categoryName);

    void setSelected(bool selected, bool animated);

    const std::optional<QString>& categoryId() const { return categoryId_; }
    bool isSelectedState() const { return isSelectedState_; }
    // The theme icon shown, or empty when the tab shows its title.
    QString symbolName() const { return icon_.name(); }
    // The highlight as currently drawn, mid-transition included.
    QColor backgroundColor() const { return backgroundColor_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void describe(const QString& categoryId, const QString& categoryName);
    void setMouseInside(bool inside);
    void updateAppearance(bool animated);
    QColor targetBackgroundColor() const;
    QColor iconTint() const;
    void paintSymbol(QPainter& painter) const;
    void paintTitle(QPainter& painter) const;

    std::optional<QString> categoryId_;
    bool isSelectedState_ = false;
    bool isMouseInside_ = false;
    QIcon icon_;
    QColor backgroundColor_ = Qt::transparent;
    QVariantAnimation backgroundTransition_;
};
