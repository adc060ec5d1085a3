#include "CategoryHeaderView.h"

#include "Platform/Desktop/FontPoints.h"
#include "Platform/UI/SystemColor.h"

#include <QHBoxLayout>
#include <QLabel>

CategoryHeaderView::CategoryHeaderView(QWidget* parent)
    : CollectionViewReusableView(parent)
    , titleLabel(new QLabel(this)) {
    QFont font = FontPoints::systemFont(titlePointSize);
    font.setWeight(QFont::DemiBold);
    titleLabel->setFont(font);
    titleLabel->setTextFormat(Qt::PlainText);
    titleLabel->setTextInteractionFlags(Qt::NoTextInteraction);
    // Inside the grid's viewport a label would take the text colour of its Base background.
    titleLabel->setForegroundRole(QPalette::WindowText);
    QPalette palette = titleLabel->palette();
    palette.setColor(QPalette::WindowText, SystemColor::secondaryLabel());
    titleLabel->setPalette(palette);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(titleInset, 0, 0, 0);
    layout->addWidget(titleLabel, 0, Qt::AlignLeft | Qt::AlignVCenter);
}

void CategoryHeaderView::configure(const QString& title) {
    titleLabel->setText(title);
}

QString CategoryHeaderView::title() const {
    return titleLabel->text();
}

void CategoryHeaderView::prepareForReuse() {
    titleLabel->clear();
}
