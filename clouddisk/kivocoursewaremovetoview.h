#pragma once
// Move-to folder picker of a documents page: a box over the page with a title, the folder tree
// of the space, and cancel and confirm buttons. The folders being moved and everything below
// them are shown disabled, so nothing is moved into itself. Confirming reports the chosen
// folder's id.

#include "platform/kivoutils/kivowidget.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

class QFrame;
class QLabel;
class QJsonObject;
class QTreeView;
class KivoCoursewareJsonTreeModel;
class KivoToolButton;

class KivoCoursewareMoveToView : public KivoWidget
{
    Q_OBJECT

public:
    explicit KivoCoursewareMoveToView(QWidget *parent);
    ~KivoCoursewareMoveToView() override;

    void setContentSize(int width, int height);
    // The organisation page names the root after the organisation's disk.
    void setOrganizationList(bool organization);
    bool isOrganizationList() const;
    // Fills the tree from the folder-tree reply; entries of movedIds (and their sub-folders)
    // cannot be chosen. A reply that is not a JSON object leaves the tree as it was.
    void setFolderTree(const QByteArray &reply, const QStringList &movedIds);
    // Covers the parent and shows the picker centred on it.
    void popup();

    QTreeView *folderTree() const;
    KivoCoursewareJsonTreeModel *treeModel() const;

signals:
    void confirmMove(QString folderId);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void onConfirm();

    QFrame *m_content = nullptr;
    QTreeView *m_tree = nullptr;
    KivoCoursewareJsonTreeModel *m_model = nullptr;
    KivoToolButton *m_cancelButton = nullptr;
    KivoToolButton *m_confirmButton = nullptr;
    QFrame *m_buttonsFrame = nullptr;
    bool m_organizationList = false;
};
