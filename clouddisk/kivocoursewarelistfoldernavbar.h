#pragma once
// Breadcrumb bar above a document list: the space's title at the top level; inside a folder a
// back button, a button for the top level and one button per folder on the path, with the path
// shortened ("...") or the last name elided when it does not fit. It only asks for navigation
// (goToFolder); the page opens the folder and then calls openFolder.

#include "platform/kivoutils/kivowidget.h"

#include <QList>
#include <QPair>
#include <QString>

class QFrame;
class QLabel;
class QPushButton;
class QStackedLayout;
class KivoToolButton;

class KivoCoursewareListFolderNavBar : public KivoWidget
{
    Q_OBJECT

public:
    explicit KivoCoursewareListFolderNavBar(QWidget *parent = nullptr);
    ~KivoCoursewareListFolderNavBar() override;

    // Title of the space, shown at the top level and on the top-level button.
    void setRootTitle(const QString &title);
    // Shows the path down to the folder; an empty id or a space root shows the top level.
    void openFolder(const QString &id, const QString &name);
    void goToTopLevel();

    // (folder id, folder name) from the first folder below the top level to the current one.
    QList<QPair<QString, QString>> path() const;
    QList<KivoToolButton *> pathButtons() const;

signals:
    void goToFolder(QString dirID, QString dirName);

private:
    void clearPathButtons();
    void onBackClicked();
    void onTopLevelClicked();

    QList<QPair<QString, QString>> m_path;
    QList<KivoToolButton *> m_pathButtons;
    QStackedLayout *m_stack = nullptr;
    QFrame *m_titlePage = nullptr;
    QLabel *m_titleLabel = nullptr;
    QFrame *m_navPage = nullptr;
    KivoToolButton *m_backButton = nullptr;
    QFrame *m_separator = nullptr;
    QPushButton *m_topLevelButton = nullptr;
};
