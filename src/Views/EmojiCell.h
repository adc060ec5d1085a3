#pragma once

#include "Views/ImageLoadTask.h"

#include "Managers/EmojiDataManager.h"
#include "Models/Emoji.h"
#include "Platform/UI/CollectionView.h"
#include "Platform/UI/CollectionViewItem.h"

#include <QColor>
#include <QImage>
#include <QPixmap>
#include <QPoint>
#include <QTimer>
#include <QVariantAnimation>

#include <chrono>
#include <memory>
#include <optional>

// One 40 × 40 tile of the emoji grid. An emoji the colour emoji font draws is shown as text in
// the preferred skin tone; any other as an image: drawn natively where possible, else the cached
// PNG, else downloaded while a placeholder shows. Recycled by the grid: reuse drops everything
// of the previous emoji, its running download included.
//
// The tile paints its text and image itself instead of holding label widgets, and its text comes
// from the renderer's cache of drawn emoji: the colour font's glyphs are large bitmaps that would
// be scaled down again at every paint of every scroll frame.
class EmojiCell : public CollectionViewItem {
    Q_OBJECT
public:
    static constexpr double emojiPointSize = 28;
    static constexpr int cellSize = 40;
    // The image view fills the tile but for a 4-point margin; placeholders are this size too.
    static constexpr int imageViewSize = cellSize - 8;
    static constexpr std::chrono::milliseconds longPressDuration{500};
    static constexpr double longPressAllowableMovement = 5;
    static constexpr double hoverAlpha = 0.15;
    static constexpr double selectedAlpha = 0.25;
    static constexpr double pressedAlpha = 0.3;

    explicit EmojiCell(EmojiDataManager& dataManager = EmojiDataManager::shared(),
                       QWidget* parent = nullptr);

    void configure(const Emoji& emoji);
    void prepareForReuse() override;
    void setSelected(bool selected) override;

    // Shows `highlight` at once, then fades back to the tile's own background.
    void flashBackground(const QColor& highlight, std::chrono::milliseconds duration);

    const std::optional<Emoji>& emoji() const { return shownEmoji; }
    QString labelText() const { return emojiLabelText; }
    bool isLabelHidden() const { return labelHidden; }
    // The image as loaded, before it is scaled into the tile.
    QImage image() const { return emojiImage; }
    bool isImageViewHidden() const { return imageViewHidden; }
    QColor backgroundColor() const { return background; }
    // What the tile shows now: its background, or a flash fading back to it.
    QColor presentedBackgroundColor() const;

    static QImage createPlaceholderImage();
    static QImage createFailurePlaceholderImage();

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void setMouseInside(bool inside);
    void setPressed(bool pressed);
    void mouseExited();
    void updateBackgroundColor();

    void handleLongPress();
    bool showSkinTonePopover();
    void showNameOfSelectedEmoji();

    void setLabelText(const QString& text);
    void setImage(const QImage& image);
    void loadFallbackImage(const Emoji& emoji);
    void startImageDownload(const QString& codepoint);
    void finishImageDownload(const ImageLoadTask& task, const QString& codepoint,
                             const ImageLoadTask::Outcome& outcome);
    bool stillWants(const ImageLoadTask& task, const QString& codepoint) const;
    void logImageFailure(const QString& codepoint, const ImageDownloadError& error) const;
    void cancelImageLoading();

    void paintLabel(QPainter& painter) const;
    void paintImage(QPainter& painter) const;

    EmojiDataManager& emojiDataManager;
    std::optional<Emoji> shownEmoji;

    QString emojiLabelText;
    QImage emojiLabelImage;
    bool labelHidden = false;

    QImage emojiImage;
    QPixmap scaledImage;
    bool imageViewHidden = true;

    bool isMouseInside = false;
    bool isPressed = false;
    QColor background = Qt::transparent;
    QVariantAnimation flash;
    QColor flashHighlight;

    // A tile selected from the keyboard names its emoji after the usual tool-tip delay, as the
    // pointer resting on it does.
    QTimer selectedNameTimer;
    QTimer longPressTimer;
    QPoint longPressOrigin;
    bool pressOpenedPopover = false;

    std::shared_ptr<ImageLoadTask> imageLoadingTask;
};
