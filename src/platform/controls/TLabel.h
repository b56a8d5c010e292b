#pragma once

#include "platform/paint/GlyphRunCache.h"

#include <QColor>
#include <QPen>
#include <QString>
#include <QTextLayout>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

// A text drawn straight onto whatever lies beneath: no background of its
// own. An auto-sized label fits itself to its text, keeping left and top.
class TLabel : public QWidget
{
    Q_OBJECT
public:
    TLabel(QWidget *parent, const QString &caption, const QFont &font, const QColor &color);

    QString Caption() const { return m_caption; }
    void setCaption(const QString &caption);

    QColor FontColor() const { return m_pen.color(); }
    void setFontColor(const QColor &color);

    void setAutoSize(bool on);

    bool Visible() const { return !isHidden(); }

    // A label with a click handler takes clicks; others let them through
    // to what lies beneath.
    void setOnClick(std::function<void(QObject *)> handler);
    void click();

    // Shapes ahead what captions made of these characters need, so that
    // writing them later costs no shaping.
    void shapeAhead(QStringView characters);

    // Whether the caption is put together from glyphs shaped earlier
    // rather than shaped as a whole.
    bool usesShapedGlyphs() const { return m_fromGlyphs; }

protected:
    void changeEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    // Lays the text out once per change: the same glyphs serve the label's
    // size and every paint. The first `kept` glyphs may stay from the
    // caption before. Returns the area whose pixels changed, when both
    // captions are set from glyphs.
    std::optional<QRect> layOut(qsizetype kept = 0);
    // Width of the laid-out text before the character at `same` - 1.
    qreal keptWidth(qsizetype same) const;
    void adjustBounds();

    std::function<void(QObject *)> m_onClick;
    QString m_caption;
    // The font colour, as the pen it is drawn with: a pen made from a
    // colour in every paint is an allocation in every step.
    QPen m_pen;
    bool m_autoSize = true;
    bool m_pressed = false;
    // Most captions are made of characters shaped before; the others are
    // shaped whole by m_layout.
    std::shared_ptr<GlyphRunCache> m_cache;
    bool m_fromGlyphs = false;
    // The caption's glyphs, and those of the caption before: the lists
    // take turns, so a new caption needs no new room.
    GlyphRunCache::Glyphs m_glyphSets[2];
    int m_shown = 0;
    QTextLayout m_layout;
    // Where the laid-out line starts, so that the baseline lies at the
    // font's ascent.
    qreal m_lineTop = 0;
    // Glyphs from the cache stand on the font's ascent.
    int m_ascent = 0;
};
