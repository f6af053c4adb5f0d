#pragma once
// Painter of the rows of the meeting window's sharing-list menu: the module titles of a
// KivoCurrentSharingModuleListModel.

#include <QFont>
#include <QItemDelegate>
#include <QPointer>

class KivoCurrentSharingModuleListModel;

class KivoCurrentSharingModuleMenuDelegate : public QItemDelegate
{
    Q_OBJECT

public:
    explicit KivoCurrentSharingModuleMenuDelegate(QObject *parent);
    ~KivoCurrentSharingModuleMenuDelegate() override;

    void setModel(KivoCurrentSharingModuleListModel *model);
    KivoCurrentSharingModuleListModel *model() const;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    QFont m_font;
    QPointer<KivoCurrentSharingModuleListModel> m_model;
};
