#pragma once
// Painter of the rows of the sharing area's list of open modules: the title in the row's colour
// over its hover or selection background, a moving audio wave beside a playing media file and,
// on the local user's own playing media file, the pause icon.

#include <QMap>
#include <QPixmap>
#include <QPointer>
#include <QStyledItemDelegate>

class KivoCurrentSharingModuleList;
class KivoCurrentSharingModuleListModel;

class KivoCurrentSharingModuleListDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    // The list it paints for is the parent when that is a KivoCurrentSharingModuleList.
    explicit KivoCurrentSharingModuleListDelegate(QWidget *parent);
    ~KivoCurrentSharingModuleListDelegate() override;

    void setModel(KivoCurrentSharingModuleListModel *model);
    KivoCurrentSharingModuleListModel *model() const;
    // The list whose font and row height the rows use.
    void setListView(KivoCurrentSharingModuleList *list);
    KivoCurrentSharingModuleList *listView() const;
    // The wave offset (0 to 6) of a module's bars; a module without one reads 0.
    void setWaveOffset(quint64 moduleId, int offset);
    int waveOffset(quint64 moduleId) const;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    QMap<quint64, int> m_waveOffsets;
    QPixmap m_pausePixmap;
    QPixmap m_pausePixmapActive;
    QPointer<KivoCurrentSharingModuleList> m_listView;
    QPointer<KivoCurrentSharingModuleListModel> m_model;
};
