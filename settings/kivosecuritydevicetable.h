#pragma once
// The table of signed-in devices on the security page; rows are painted by a
// KivoDeviceInfoDelegate, which follows the pointer and the mouse button.

#include <QPoint>
#include <QTableView>

class KivoDeviceInfoDelegate;

class KivoSecurityDeviceTable : public QTableView
{
    Q_OBJECT

public:
    explicit KivoSecurityDeviceTable(QWidget *parent);
    ~KivoSecurityDeviceTable() override;

    KivoDeviceInfoDelegate *deviceDelegate() const;
    QPoint lastReleasePos() const;

public slots:
    void onClicked(QModelIndex index);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    QPoint m_releasePos;
    KivoDeviceInfoDelegate *m_delegate = nullptr;
};
