#pragma once
// Paints one signed-in device per row: kind icon, name, sign-in time and platform, and a tag on
// this computer's row. It reads the records from the devices model.

#include <QFont>
#include <QPixmap>
#include <QPointer>
#include <QStyledItemDelegate>

class KivoSecurityInfoModel;

class KivoDeviceInfoDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit KivoDeviceInfoDelegate(QObject *parent = nullptr);
    ~KivoDeviceInfoDelegate() override;

    void setModel(KivoSecurityInfoModel *model);
    KivoSecurityInfoModel *model() const;
    void setPressed(bool pressed);
    void setHoveredRow(int row);
    int hoveredRow() const;

    // The platform's text for a backend platform number.
    static QString platformName(int platform);
    // The name of the system this program runs on, for the row of this computer.
    static QString runningSystemName();

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    bool m_pressed = false;
    int m_hoveredRow = -1;
    QPixmap m_mobileIcon;
    QPixmap m_desktopIcon;
    QFont m_nameFont;
    QFont m_tagFont;
    QPointer<KivoSecurityInfoModel> m_model;
};
