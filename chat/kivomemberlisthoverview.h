#pragma once
// The strip laid over the roster row under the mouse: the member's name and buttons for the
// sharing permission, the microphone and the row menu. A frameless window of its own that
// belongs to the roster table and is moved in screen coordinates.

#include <QModelIndex>
#include <QVariantMap>
#include <QWidget>

class KivoToolButton;
class QLineEdit;

class KivoMemberListHoverView : public QWidget
{
    Q_OBJECT

public:
    explicit KivoMemberListHoverView(QWidget *parent = nullptr);
    ~KivoMemberListHoverView() override;

    // Stores the member's map (the roster model's member data) and the row, then refreshes.
    void setMemberData(const QVariantMap &data, const QModelIndex &index);
    QModelIndex index() const;
    QVariantMap memberData() const;
    // Texts, visibility and widths from the member data and the own role; nothing while the
    // member data is empty.
    void refresh();

    KivoToolButton *permissionButton() const;
    KivoToolButton *microphoneButton() const;
    KivoToolButton *moreButton() const;
    QLineEdit *nameField() const;
    // The direction of the last wheel turn over the strip: -1 towards the user (down), 1 away.
    int lastWheelDirection() const;

signals:
    void wheelRequest();
    void menuRequest();
    void mouseLeave();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLineEdit *m_name = nullptr;
    KivoToolButton *m_permission = nullptr;
    KivoToolButton *m_microphone = nullptr;
    KivoToolButton *m_more = nullptr;
    QVariantMap m_data;
    QModelIndex m_index;
    int m_wheelDirection = -1;
};
