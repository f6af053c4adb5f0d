#pragma once
// Paints one row of the reduced-traffic list: a rounded plate with the microphone glyph, its
// live level and the member's name with the role suffix kept whole.

#include <QColor>
#include <QFont>
#include <QItemDelegate>
#include <QPixmap>

class KivoRoomStreamEconomizeTableModel;

class KivoRoomStreamEconomizeDelegate : public QItemDelegate
{
    Q_OBJECT

public:
    // Width the name with its suffix may take.
    static constexpr int kTextWidth = 192;

    explicit KivoRoomStreamEconomizeDelegate(QObject *parent);
    ~KivoRoomStreamEconomizeDelegate() override;

    void setModel(KivoRoomStreamEconomizeTableModel *model);
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    // The text a row shows: the name (elided) with the whole role suffix.
    QString rowText(const QModelIndex &index) const;

private:
    void drawLevel(QPainter *painter, const QRect &rect, int level) const;

    QFont m_font;
    QColor m_levelColor;
    mutable qint64 m_lastLevelTime = 0;
    mutable int m_lastLevel = 0;
    QPixmap m_mutedIcon;
    QPixmap m_micIcon;
    KivoRoomStreamEconomizeTableModel *m_model = nullptr;
};
