#pragma once
// A styled menu ("menu_room" style sheet) with a fixed width when asked; opened with popup at
// a global point. Deleted on close when asked, with its entries (setDeleteOnClose).

#include <QMenu>

class KivoMenu : public QMenu
{
    Q_OBJECT
public:
    explicit KivoMenu(QWidget *parent = nullptr);
    explicit KivoMenu(const QString &title, QWidget *parent = nullptr);
    ~KivoMenu() override;

    void setDeleteOnClose(bool on);
    void setMenuWidth(int width);
    // Adds an entry with an icon of the skin.
    QAction *addIconAction(const QString &iconName, const QString &text);
    void popupAt(const QPoint &globalPos);
};
