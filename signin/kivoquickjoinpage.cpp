#include "signin/kivoquickjoinpage.h"

KivoQuickJoinPage::KivoQuickJoinPage(QWidget *parent)
    : IKivoHomePage(parent)
{
    setObjectName(QStringLiteral("quick_join_page"));
}

KivoQuickJoinPage::~KivoQuickJoinPage() = default;

void KivoQuickJoinPage::attachAutoMuteAction(QAction *) {}
void KivoQuickJoinPage::attachDisableCameraAction(QAction *) {}
void KivoQuickJoinPage::attachQuickJoinAction(QAction *) {}
void KivoQuickJoinPage::attachRoomHistoryModel(KivoConferenceHistoryListModel *) {}
void KivoQuickJoinPage::setUserName(const QString &name) { m_userName = name; }
QString KivoQuickJoinPage::userName() const { return m_userName; }
void KivoQuickJoinPage::onEnter() {}
QString KivoQuickJoinPage::verificationCodeSource() { return QString(); }
QString KivoQuickJoinPage::verificationCode() { return QString(); }
void KivoQuickJoinPage::onVerificationCodeSent(bool) {}
