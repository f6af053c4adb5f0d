/*
 * Builds a form of one digits-only field and a join button and keeps the button, with its attached
 * action, enabled only while the field holds text. Field and button are not stored as members but
 * looked up by object name, so the two name constants are lookup keys. Typing, clearing, attaching
 * the action and activating the page all lead to updateJoinButton. The waiting meeting number is
 * merely kept here for the caller.
 */
#include "signin/kivoenterroompasswordpage.h"

#include "app/kivouitexts.h"
#include "platform/kivoutils/kivolineedit.h"
#include "platform/kivoutils/kivotoolbutton.h"
#include "platform/oscompat/kivolog.h"

#include <QAction>
#include <QLineEdit>
#include <QRegExpValidator>
#include <QVBoxLayout>

namespace {
const char *const kModule = "HOME_ENTRY";
const QString kPasswordEdit = QStringLiteral("edit_password");
const QString kJoinButton = QStringLiteral("btn_join_room");
} // namespace

KivoEnterRoomPasswordPage::KivoEnterRoomPasswordPage(QWidget *parent)
    : IKivoHomePage(parent)
{
    setObjectName(QStringLiteral("home_quick_join_page"));
    auto *form = new QWidget(this);
    auto *formLayout = new QVBoxLayout(form);
    formLayout->setSpacing(0);
    formLayout->setContentsMargins(0, 0, 0, 0);

    KivoLineEdit *password = createPasswordEdit(form, 2);
    password->setObjectName(kPasswordEdit);
    QLineEdit *edit = password->lineEdit();
    edit->setPlaceholderText(kText_input_conference_pwd);
    // Meeting passwords are 1 to 6 digits.
    edit->setValidator(new QRegExpValidator(QRegExp(QStringLiteral("^[0-9]{1,6}$")), edit));

    auto *join = new KivoToolButton(QString(), form);
    join->setObjectName(kJoinButton);
    join->setFixedHeight(36);
    join->setTextAlignment(Qt::AlignCenter);
    join->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    join->setEnabled(false);
    connect(edit, &QLineEdit::textChanged, this, &KivoEnterRoomPasswordPage::updateJoinButton);

    formLayout->addWidget(password);
    formLayout->addWidget(join);

    auto *pageLayout = new QVBoxLayout(this);
    pageLayout->setSpacing(0);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    pageLayout->addWidget(form);
    pageLayout->addStretch();

    setTabOrder(edit, join);
    restrictFocusToEdits(parent);
}

KivoEnterRoomPasswordPage::~KivoEnterRoomPasswordPage() = default;

KivoLineEdit *KivoEnterRoomPasswordPage::passwordEdit() const
{
    return findChild<KivoLineEdit *>(kPasswordEdit);
}

// Refreshes the state after attaching, because the action arrives with an enabled state of its own
// that need not fit the field.
void KivoEnterRoomPasswordPage::attachQuickJoinAction(QAction *action)
{
    auto *join = findChild<KivoToolButton *>(kJoinButton);
    if (!join) {
        KIVO_LOG(kModule, "[%s][%s] control is null");
        return;
    }
    join->attachAction(action, nullptr);
    updateJoinButton();
}

void KivoEnterRoomPasswordPage::setPendingRoomId(const QString &roomId)
{
    m_pendingRoomId = roomId;
}

QString KivoEnterRoomPasswordPage::pendingRoomId() const
{
    return m_pendingRoomId;
}

QString KivoEnterRoomPasswordPage::password() const
{
    KivoLineEdit *edit = passwordEdit();
    return edit ? edit->lineEdit()->text() : QString();
}

// Clearing emits textChanged, which disables the join button. The pending meeting number is kept.
void KivoEnterRoomPasswordPage::clearInput()
{
    if (KivoLineEdit *edit = passwordEdit())
        edit->lineEdit()->clear();
}

void KivoEnterRoomPasswordPage::onActivated()
{
    // Another page may have changed the shared action's enabled state in the meantime, so it is
    // set again from this page's field.
    updateJoinButton();
    KivoLineEdit *edit = passwordEdit();
    if (edit && edit->lineEdit()->text().isEmpty())
        edit->lineEdit()->setFocus(Qt::OtherFocusReason);
}

void KivoEnterRoomPasswordPage::onEnter()
{
    // click does nothing on a disabled button, so Enter with an empty password starts no join.
    if (auto *join = findChild<KivoToolButton *>(kJoinButton))
        join->click();
}

// This page has no verification step, so the source and the code are empty and the notice of a
// sent code is ignored.
QString KivoEnterRoomPasswordPage::verificationCodeSource()
{
    return QString();
}

QString KivoEnterRoomPasswordPage::verificationCode()
{
    return QString();
}

void KivoEnterRoomPasswordPage::onVerificationCodeSent(bool)
{
}

// Maps a failed join to a tip; several codes share one text, as 20001, 20007 and -10002 do. Codes
// without a case get the general failure text. Just the wrong password and that fallback pass true
// as the last argument.
void KivoEnterRoomPasswordPage::showError(int code, int)
{
    switch (code) {
    case 20001:
    case 20007:
    case -10002:
        showTip(kText_conference_not_existed, true, false);
        break;
    case 20002:
    case 20006:
        showTip(kText_conference_ended_already, true, false);
        break;
    case 20003:
        showTip(kText_pwd_error, true, true);
        break;
    case 20008:
        showTip(kText_conference_not_started, true, false);
        break;
    case -102:
        showTip(kText_network_failure, true, false);
        break;
    case -10008:
        showTip(kText_conference_join_failed_other_company, false, false);
        break;
    case -10007:
        showTip(kText_bind_company_first, false, false);
        break;
    default:
        showTip(kText_join_conference_failed, true, true);
        break;
    }
}

// Sets the action and the button separately: before an action is attached there is none to set,
// yet the button must still follow the field.
void KivoEnterRoomPasswordPage::updateJoinButton()
{
    auto *join = findChild<KivoToolButton *>(kJoinButton);
    if (!join)
        return;
    const bool filled = !password().isEmpty();
    // The action is shared with the quick-join page and triggers only while enabled.
    if (QAction *action = join->defaultAction())
        action->setEnabled(filled);
    join->setEnabled(filled);
}
