#pragma once
// Paints a roster row: the default item, then right-aligned icons for the sharing permission,
// the microphone with the member's live sound level inside it, the camera and a muted speaker,
// and a "waiting" badge behind the name of a member in the waiting room.

#include <QPixmap>
#include <QStyledItemDelegate>

class KivoMemberListDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit KivoMemberListDelegate(QObject *parent = nullptr);
    ~KivoMemberListDelegate() override;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // A vertical capsule of width w whose bottom is the bottom of the square (x, y, w, w),
    // filled upwards h pixels, at most the full height H; corner radius r.
    static void drawSoundLevel(QPainter *painter, int r, int h, int x, int y, int w, int H);

private:
    QPixmap m_speakerMute;
    QPixmap m_micOn;
    QPixmap m_micOff;
    QPixmap m_cameraOn;
    QPixmap m_cameraOff;
    QPixmap m_permissionOn;
    QPixmap m_permissionOff;
};
