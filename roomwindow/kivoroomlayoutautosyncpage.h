#pragma once
// The "sync layout to attendees" row of the layout selection: a switch, its title and a tip
// button whose hover shows a short explanation.

#include <QFrame>
#include <QPointer>

class QLabel;
class KivoSwitchButton;
class KivoToolButton;

class KivoRoomLayoutAutoSyncPage : public QFrame
{
    Q_OBJECT

public:
    explicit KivoRoomLayoutAutoSyncPage(QWidget *parent);
    ~KivoRoomLayoutAutoSyncPage() override;

    // Moves the switch only when its state differs.
    void setChecked(bool checked);
    bool isChecked() const;
    // "sync_layout_enable_title" when the user may synchronise, else "sync_layout_has_been_sync".
    void setSyncTitle(bool canSync);
    QString syncTitle() const;
    // The hover tip, null until the tip button was first hovered.
    QWidget *hoverTip() const;

public slots:
    // Sender must be the tip button; the tip follows 100 ms later.
    void onHoverDetected(bool hover);

signals:
    void syncToRemote(bool sync);

protected:
    // The separator and the row span the page, whatever its width was at construction.
    void resizeEvent(QResizeEvent *event) override;

private:
    void ensureHoverTip();
    // The title on one line where the row holds it, else wrapped onto two in what the row leaves.
    void fitTitle();

    KivoSwitchButton *m_switch = nullptr;
    QLabel *m_title = nullptr;
    KivoToolButton *m_tipButton = nullptr;
    QWidget *m_separator = nullptr;
    QWidget *m_row = nullptr;
    QPointer<QWidget> m_hoverTip;
};
