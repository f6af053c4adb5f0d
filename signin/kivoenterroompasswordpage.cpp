#include "signin/kivoenterroompasswordpage.h"

KivoEnterRoomPasswordPage::KivoEnterRoomPasswordPage(QWidget *parent)
    : IKivoHomePage(parent)
{
    setObjectName(QStringLiteral("enter_room_password_page"));
}

KivoEnterRoomPasswordPage::~KivoEnterRoomPasswordPage() = default;

void KivoEnterRoomPasswordPage::attachQuickJoinAction(QAction *) {}
void KivoEnterRoomPasswordPage::setPendingRoomId(const QString &roomId) { m_pendingRoomId = roomId; }
QString KivoEnterRoomPasswordPage::pendingRoomId() const { return m_pendingRoomId; }
void KivoEnterRoomPasswordPage::onEnter() {}
QString KivoEnterRoomPasswordPage::verificationCodeSource() { return QString(); }
QString KivoEnterRoomPasswordPage::verificationCode() { return QString(); }
void KivoEnterRoomPasswordPage::onVerificationCodeSent(bool) {}
