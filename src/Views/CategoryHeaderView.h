#pragma once

#include "Platform/UI/CollectionViewReusableView.h"

#include <QString>

class QLabel;

// The title strip above a section of the emoji grid.
class CategoryHeaderView : public CollectionViewReusableView {
    Q_OBJECT
public:
    static constexpr int titleInset = 8;
    static constexpr double titlePointSize = 12;

    explicit CategoryHeaderView(QWidget* parent = nullptr);

    void configure(const QString& title);
    QString title() const;
    void prepareForReuse() override;

private:
    QLabel* titleLabel;
};
