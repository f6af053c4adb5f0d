/*
 * Builds a checkable button for each item of the model and keeps the check marks in step with it.
 * A click writes the index to the model, whose change signal leads to refresh(), which reads the
 * current indexes back; the model alone decides what is selected. Object names made of section and
 * index tie the buttons to their items.
 */
#include "platform/kivoutils/kivopainteroptionwidget.h"

#include "platform/kivoutils/kivopainteroptionmodel.h"

#include <QAbstractButton>
#include <QFrame>
#include <QPainter>
#include <QRadialGradient>
#include <QVBoxLayout>

namespace {
// Side of an item, and the margin around the column: the panel is 4 + 24 + 4 = 32 px wide.
constexpr int kItemSide = 24;
constexpr int kColumnMargin = 4;

class OptionButton : public QAbstractButton
{
public:
    OptionButton(const QVariant &data, bool colour, QWidget *parent)
        : QAbstractButton(parent), m_data(data), m_colour(colour)
    {
        setCheckable(true);
        setFixedSize(kItemSide, kItemSide);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (isChecked()) {
            p.setPen(QPen(QColor(0x2F, 0x7D, 0xF6), 2));
            p.setBrush(Qt::NoBrush);
            // Inset by 1 so that the 2 px pen, drawn centred on the line, is not cut off at the
            // widget's edge.
            p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 4, 4);
        }
        if (m_colour) {
            // A thin ring a shade darker than the colour. A white or pale swatch on the panel's
            // white would be a ring alone, like an empty choice: its disc is shaded towards
            // its edge, a ball of its colour.
            const QColor fill(m_data.toString());
            // Leaves a disc of 24 - 11 = 13 px; with the half pixels the 1 px ring covers whole
            // pixels at its outermost points.
            const QRectF disc = QRectF(rect()).adjusted(5.5, 5.5, -5.5, -5.5);
            // Lightness is the mean of the largest and smallest channel: "#ffffff" gives 255 and
            // is shaded, "#f5b942" gives about 155 and stays flat.
            if (fill.lightness() > 200) {
                // The centre sits up and to the left, and the radius of 6.5 + 1.5 = 8 makes up for
                // the shift. The plain colour reaches 0.55 of it, about 4.4 px, before darkening
                // starts.
                QRadialGradient shade(disc.center() - QPointF(1.5, 1.5), disc.width() / 2 + 1.5);
                shade.setColorAt(0.0, fill);
                shade.setColorAt(0.55, fill);
                shade.setColorAt(1.0, fill.darker(118));
                p.setPen(QPen(QColor(0x8F, 0x99, 0xA8), 1));
                p.setBrush(shade);
            } else {
                p.setPen(QPen(fill.darker(130), 1));
                p.setBrush(fill);
            }
            p.drawEllipse(disc);
        } else {
            // The dot hints at the size rather than showing it to scale: 4 gives 4 px, 12 gives 8
            // px, and 28 gives 16 px, the upper limit.
            const qreal d = qBound(2.0, m_data.toReal() / 2.0 + 2.0, 16.0);
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(0x5B, 0x6B, 0x7F));
            p.drawEllipse(QRectF(width() / 2.0 - d / 2, height() / 2.0 - d / 2, d, d));
        }
    }

private:
    QVariant m_data;
    bool m_colour;
};
} // namespace

KivoPainterOptionWidget::KivoPainterOptionWidget(KivoPainterOptionModel *model, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(model ? model->name() : QStringLiteral("painter_option"));
    // Must exist before setModel(), which fills it and, through clearRows(), empties it without a
    // null check.
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(kColumnMargin, 8, kColumnMargin, 8);
    layout->setSpacing(4);
    setFixedWidth(kItemSide + 2 * kColumnMargin);
    setModel(model);
}

void KivoPainterOptionWidget::setModel(KivoPainterOptionModel *model)
{
    // Drops the old model's signal; binding the same model again therefore does not connect it
    // twice.
    if (m_model)
        disconnect(m_model, nullptr, this, nullptr);
    clearRows();
    m_model = model;
    if (!model)
        return;
    auto *layout = static_cast<QVBoxLayout *>(this->layout());
    for (const QString &section : model->sections()) {
        // The layout is empty only before the first section, so lines appear between sections and
        // not above the first.
        if (layout->count() > 0) {
            auto *line = new QFrame(this);
            line->setObjectName(QStringLiteral("painter_option_separator"));
            line->setFrameShape(QFrame::HLine);
            line->setFrameShadow(QFrame::Plain);
            line->setFixedSize(kItemSide - 4, 1);
            layout->addWidget(line, 0, Qt::AlignHCenter);
        }
        const bool colour = section.endsWith(QLatin1String("_color"));
        const QVariantList items = model->items(section);
        for (int i = 0; i < items.size(); ++i) {
            auto *b = new OptionButton(items.at(i), colour, this);
            b->setObjectName(QStringLiteral("%1_%2").arg(section).arg(i));
            layout->addWidget(b, 0, Qt::AlignHCenter);
            // Section and index are captured by value, as the loop variables are gone when the
            // click comes.
            connect(b, &QAbstractButton::clicked, this, [this, section, i]() {
                if (m_model)
                    m_model->setCurrentIndex(section, i);
                // A click on the checked button unchecks it, and the model emits nothing for an
                // unchanged index; this call puts the mark back.
                refresh();
            });
        }
    }
    connect(model, &KivoPainterOptionModel::sigCurSelUserDataChanged, this, &KivoPainterOptionWidget::refresh);
    refresh();
}

void KivoPainterOptionWidget::clearRows()
{
    QLayout *layout = this->layout();
    // Taking an item from the layout does not delete its widget, so both are deleted here. The
    // widgets go at once, which keeps the names unique for the rows built next.
    while (QLayoutItem *item = layout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
}

KivoPainterOptionWidget::~KivoPainterOptionWidget() = default;

KivoPainterOptionModel *KivoPainterOptionWidget::model() const
{
    return m_model.data();
}

QAbstractButton *KivoPainterOptionWidget::itemButton(const QString &section, int index) const
{
    return findChild<QAbstractButton *>(QStringLiteral("%1_%2").arg(section).arg(index));
}

void KivoPainterOptionWidget::refresh()
{
    if (!m_model)
        return;
    for (const QString &section : m_model->sections()) {
        const int n = m_model->items(section).size();
        for (int i = 0; i < n; ++i) {
            // setChecked() does not emit clicked(), so updating the marks does not write back to
            // the model.
            if (QAbstractButton *b = itemButton(section, i))
                b->setChecked(i == m_model->currentIndex(section));
        }
    }
}
