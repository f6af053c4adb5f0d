#pragma once
// One share target in the picker window: a checkable button showing the target's picture
// (or the live thumbnail the room engine draws over it) and a row with its icon and name.

#include <QPixmap>
#include <QString>
#include <QWidget>

class QLabel;
class KivoToolButton;

class KivoThumbnailViewItem : public QWidget
{
    Q_OBJECT

public:
    KivoThumbnailViewItem(int id, const QString &name, const QPixmap &icon, QWidget *parent = nullptr);
    ~KivoThumbnailViewItem() override;

    int id() const;
    KivoToolButton *button() const;
    QLabel *nameLabel() const;
    QLabel *pictureLabel() const;

signals:
    void itemBtnClick(int id, QString text);
    void itemDbClick(int id);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    int m_id = 0;
    KivoToolButton *m_button = nullptr;
    QLabel *m_nameLabel = nullptr;
    QLabel *m_iconLabel = nullptr;
    QLabel *m_pictureLabel = nullptr;
};
