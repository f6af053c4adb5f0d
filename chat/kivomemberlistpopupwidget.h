#pragma once
// The pop-up of the participants panel's more button: a button that turns every camera off and
// the three check boxes of what attendees may do (microphone, camera, chat). The panel places
// and shows it; the participants controller wires its controls.

#include <QWidget>

class KivoToolButton;
class QCheckBox;

class KivoMemberListPopupWidget : public QWidget
{
    Q_OBJECT

public:
    explicit KivoMemberListPopupWidget(QWidget *parent = nullptr);
    ~KivoMemberListPopupWidget() override;

    KivoToolButton *closeAllVideoButton() const;
    QCheckBox *allowMicrophoneCheckBox() const;
    QCheckBox *allowCameraCheckBox() const;
    QCheckBox *allowChatCheckBox() const;
    // The shadow margin around the switches (0 without a compositor): the pop-up is as much
    // larger than its 240 x 129 of switches on every side.
    int shadowMargin() const;

private:
    int m_shadowMargin = 0;
    KivoToolButton *m_closeAllVideo = nullptr;
    QCheckBox *m_allowMicrophone = nullptr;
    QCheckBox *m_allowCamera = nullptr;
    QCheckBox *m_allowChat = nullptr;
};
