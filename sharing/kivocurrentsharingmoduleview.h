#pragma once
// Header of the sharing area that shows the room's current sharing module and opens the
// drop-down list of every open module.
//
// Least form for now: the list inside a hidden popup, the self user, the list's row count,
// read-only state and the view's signals; the header's icon, title and media waves come later.

#include "platform/kivoroomengine/kivoroomenginetypes.h"

#include <QPointer>
#include <QWidget>

class KivoCurrentSharingModuleList;
class KivoCurrentSharingModuleListModel;

class KivoCurrentSharingModuleView : public QWidget
{
    Q_OBJECT

public:
    explicit KivoCurrentSharingModuleView(QWidget *parent = nullptr);
    ~KivoCurrentSharingModuleView() override;

    KivoCurrentSharingModuleList *list() const;
    void setSelfUser(UserModel user);
    UserModel selfUser() const;
    // Rows shown without scrolling: at most six of 36 px each.
    void setListRowCount(int rows);
    void setReadOnly(bool readOnly);
    bool isReadOnly() const;
    void setDropListVisible(bool visible);
    bool isDropListVisible() const;

public slots:
    void onListRefresh(KivoCurrentSharingModuleListModel *listModel);

signals:
    void hover(bool isHover);
    // 0: the drop list closed, 1: opened.
    void viewModeChanged(int viewMode);
    void customSizeChanged(int width);

private:
    UserModel m_selfUser;
    QPointer<QWidget> m_dropListPopup;
    QPointer<KivoCurrentSharingModuleList> m_list;
    bool m_readOnly = false;
    bool m_dropListVisible = false;
};
