/*
 * Offers a form for joining a meeting by number and name, with a history list to pick numbers from
 * and two options. Each change of the number or name runs updateJoinButton, which enables the
 * button and its attached action only when both are filled. The attached actions carry out the
 * join and hold the state of the options, while tokenId and userName hand out the input.
 * Activating the page sets the shared action's state again; deactivating it clears the number but
 * keeps the name.
 */
#include "signin/kivoquickjoinpage.h"

#include "app/kivoiconnames.h"
#include "app/kivouitexts.h"
#include "home/kivoconferencehistorylistmodel.h"
#include "platform/kivoutils/kivolineedit.h"
#include "platform/kivoutils/kivothemer.h"
#include "platform/kivoutils/kivotoolbutton.h"
#include "platform/oscompat/kivolog.h"
#include "services/kivopastedmeetingnumber.h"
#include "signin/kivolistvieweditor.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRegExpValidator>
#include <QTableView>
#include <QUrl>
#include <QUrlQuery>
#include <QVBoxLayout>

namespace {
const char *const kModule = "HOME_ENTRY";
const QString kHistoryEditor = QStringLiteral("list_conference_history");
const QString kNameEdit = QStringLiteral("edit_user_name");
const QString kMuteBox = QStringLiteral("ckbox_auto_mute_room");
const QString kCameraBox = QStringLiteral("ckbox_disable_camera_room");
const QString kJoinButton = QStringLiteral("btn_join_room");

constexpr int kFieldHeight = 42;
constexpr int kPopupMaxHeight = 168;
constexpr int kPopupWidth = 286;
constexpr int kRowHeight = 37;
constexpr int kPopupMargin = 10;
// Popup flags: no filtering while typing, no opening on a press; the drop button opens it.
constexpr int kPopupFlags = 1;
// The click interceptor and the handler that emits historyRemoveRequest both use this column, so
// it must match the place of the remove cell in the history model.
constexpr int kRemoveColumn = 4;
constexpr int kNameMaxLength = 10;
constexpr int kNumberMaxLength = 20;
// One width for each of the six columns, 281 in all, which fits the popup's 286. The loop in
// attachRoomHistoryModel has the count 6 written out and must change along with this list.
const int kColumnWidths[] = {9, 110, 6, 125, 22, 9};

QCheckBox *optionBox(const QString &name, const QString &text, QWidget *parent)
{
    auto *box = new QCheckBox(text, parent);
    box->setObjectName(name);
    box->setFixedHeight(16);
    // Options under the form, in the skin's small size: the longer languages fit the page.
    KivoThemer::setTextRole(box, QStringLiteral("small"));
    return box;
}
} // namespace

KivoQuickJoinPage::KivoQuickJoinPage(QWidget *parent)
    : IKivoHomePage(parent)
{
    setObjectName(QStringLiteral("home_quick_join_page"));
    auto *container = new QWidget(this);
    auto *layout = new QVBoxLayout(container);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);

    auto *history = new KivoListViewEditor(kKivoIconQuickAttendListDown, container);
    history->setObjectName(kHistoryEditor);
    history->setFixedHeight(kFieldHeight);
    QLineEdit *number = history->lineEdit();
    number->setFixedHeight(kFieldHeight);
    // Reads the margins first so that only the bottom one changes.
    QMargins margins = number->textMargins();
    margins.setBottom(2);
    number->setTextMargins(margins);
    if (KivoToolButton *drop = history->defaultButton())
        drop->setFixedSize(16, 16);
    history->setExpandedIconName(kKivoIconQuickAttendListUp);
    history->setMaxPopupHeight(kPopupMaxHeight);
    history->setPopupWidth(kPopupWidth);
    history->setRowHeight(kRowHeight);
    history->setPopupMargins(0, kPopupMargin, 0, kPopupMargin);
    history->setPopupFlags(kPopupFlags);
    // Drops the hyphens of a grouped number: "123-456" becomes "123456", which the digits-only
    // edit can hold.
    history->setItemTextConverter([](QString text) { return text.remove(QLatin1Char('-')); });
    // True marks a click on the remove cell as one to be intercepted; the handler below deals with
    // that click.
    history->setItemClickInterceptor([](const QModelIndex &index) { return index.column() == kRemoveColumn; });
    number->setValidator(new QRegExpValidator(QRegExp(KivoPastedMeetingNumber::kPattern), number));
    number->setPlaceholderText(kText_input_conference_id_plz);
    number->setMaxLength(kNumberMaxLength);
    // Without a context menu there is no Paste entry that would go past eventFilter, which sees
    // key presses only.
    number->setContextMenuPolicy(Qt::NoContextMenu);
    number->installEventFilter(this);
    // The page only reports which row should go; removing it is up to the receiver of the signal.
    connect(history->tableView(), &QAbstractItemView::clicked, this, [this](const QModelIndex &index) {
        if (index.column() == kRemoveColumn)
            emit historyRemoveRequest(index);
    });

    KivoLineEdit *name = createPlainEdit(container);
    name->setObjectName(kNameEdit);
    name->lineEdit()->setPlaceholderText(kText_input_name);
    name->lineEdit()->setMaxLength(kNameMaxLength);
    // Reports the name when editing ends, not at each keystroke.
    connect(name->lineEdit(), &QLineEdit::editingFinished, this,
            [this, name]() { emit userNameUpdated(name->lineEdit()->text()); });

    QCheckBox *mute = optionBox(kMuteBox, kText_system_settings_mute_mic_joining, container);
    QCheckBox *camera = optionBox(kCameraBox, kText_join_conference_close_camera, container);

    auto *join = new KivoToolButton(QString(), container);
    join->setObjectName(kJoinButton);
    join->setFixedHeight(36);
    join->setTextAlignment(Qt::AlignCenter);
    join->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Both fields start empty, and later only updateJoinButton changes this state.
    join->setEnabled(false);

    connect(number, &QLineEdit::textChanged, this, &KivoQuickJoinPage::updateJoinButton);
    connect(name->lineEdit(), &QLineEdit::textChanged, this, &KivoQuickJoinPage::updateJoinButton);

    layout->addWidget(history);
    layout->addSpacing(17);
    layout->addWidget(name);
    layout->addSpacing(3);
    layout->addWidget(mute);
    layout->addSpacing(16);
    layout->addWidget(camera);
    layout->addSpacing(34);
    layout->addWidget(join);

    auto *pageLayout = new QVBoxLayout(this);
    pageLayout->setSpacing(0);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    pageLayout->addWidget(container);
    pageLayout->addStretch();

    setTabOrder(number, name->lineEdit());
    setTabOrder(name->lineEdit(), number);
    restrictFocusToEdits(parent);
}

KivoQuickJoinPage::~KivoQuickJoinPage() = default;

KivoListViewEditor *KivoQuickJoinPage::historyEditor() const
{
    return findChild<KivoListViewEditor *>(kHistoryEditor);
}

QLineEdit *KivoQuickJoinPage::numberEdit() const
{
    KivoListViewEditor *editor = historyEditor();
    // Passes a missing editor on as null, so callers need just one check.
    return editor ? editor->lineEdit() : nullptr;
}

KivoLineEdit *KivoQuickJoinPage::nameEdit() const
{
    return findChild<KivoLineEdit *>(kNameEdit);
}

void KivoQuickJoinPage::attachQuickJoinAction(QAction *action)
{
    auto *join = findChild<KivoToolButton *>(kJoinButton);
    if (!join) {
        KIVO_LOG(kModule, "[%s][%s] control is null");
        return;
    }
    join->attachAction(action, nullptr);
    // The action brings its own enabled state along, so the state is worked out again from what
    // the fields hold now.
    updateJoinButton();
}

void KivoQuickJoinPage::attachAutoMuteAction(QAction *action)
{
    bindOption(kMuteBox, action);
}

void KivoQuickJoinPage::attachDisableCameraAction(QAction *action)
{
    bindOption(kCameraBox, action);
}

// Ties a check box and an action together in both directions, with the action as the source of the
// first state.
void KivoQuickJoinPage::bindOption(const QString &name, QAction *action)
{
    auto *box = findChild<QCheckBox *>(name);
    if (!box || !action)
        return;
    box->setChecked(action->isChecked());
    // clicked comes from the user and not from setChecked, so an update arriving from the action
    // is not sent back to it.
    connect(box, &QAbstractButton::clicked, action, &QAction::setChecked);
    connect(action, &QAction::toggled, box, &QAbstractButton::setChecked);
}

void KivoQuickJoinPage::attachRoomHistoryModel(KivoConferenceHistoryListModel *model)
{
    if (!model)
        return;
    KivoListViewEditor *editor = historyEditor();
    if (!editor) {
        KIVO_LOG(kModule, "[%s][%s] control is null");
        return;
    }
    editor->setModel(model);
    // Typed text is matched against the second column, as columns count from 0.
    editor->setFilterColumn(1);
    QTableView *table = editor->tableView();
    // The header's usual minimum would widen the narrow columns of 6 and 9.
    table->horizontalHeader()->setMinimumSectionSize(0);
    // Has to come after setModel: the header has no sections to size until the model supplies its
    // columns.
    for (int column = 0; column < 6; ++column)
        table->setColumnWidth(column, kColumnWidths[column]);
    model->setView(table);
    // The unique connection keeps a second call with the same model from highlighting twice.
    connect(editor, &KivoListViewEditor::listViewHoverStateChanged, model,
            &KivoConferenceHistoryListModel::showHoverHighlight, Qt::UniqueConnection);
}

void KivoQuickJoinPage::setTokenId(const QString &number)
{
    QLineEdit *edit = numberEdit();
    KivoLineEdit *name = nameEdit();
    if (!edit || !name) {
        KIVO_LOG(kModule, "[%s][%s] control is null");
        return;
    }
    edit->setText(number);
    // The focus goes where input is still needed: to the name while it is empty, otherwise to the
    // number just set.
    QWidget *target = name->lineEdit()->text().isEmpty() ? static_cast<QWidget *>(name->lineEdit()) : edit;
    target->clearFocus();
    target->setFocus(Qt::OtherFocusReason);
}

QString KivoQuickJoinPage::tokenId() const
{
    QLineEdit *edit = numberEdit();
    if (!edit) {
        KIVO_LOG(kModule, "[%s][%s] control is null");
        return QString();
    }
    return edit->text();
}

void KivoQuickJoinPage::setUserName(const QString &name)
{
    KivoLineEdit *edit = nameEdit();
    if (!edit) {
        KIVO_LOG(kModule, "[%s][%s] control is null");
        return;
    }
    edit->lineEdit()->setText(name);
}

QString KivoQuickJoinPage::userName() const
{
    KivoLineEdit *edit = nameEdit();
    if (!edit) {
        KIVO_LOG(kModule, "[%s][%s] control is null");
        return QString();
    }
    return edit->lineEdit()->text();
}

void KivoQuickJoinPage::showUserNameTips(const QString &text)
{
    KivoLineEdit *edit = nameEdit();
    if (!edit)
        return;
    edit->lineEdit()->setFocus(Qt::OtherFocusReason);
    // Lets events queued by the focus change run first, so that they come before the error tip and
    // not after it.
    QCoreApplication::processEvents();
    edit->showErrorTips(true, text, false);
}

void KivoQuickJoinPage::clearInput()
{
    if (QLineEdit *edit = numberEdit())
        edit->clear();
}

void KivoQuickJoinPage::onActivated()
{
    IKivoHomePage::onActivated();
    // The shared action may have been enabled or disabled elsewhere since this page last showed,
    // so it is matched to these fields again.
    updateJoinButton();
    if (QLineEdit *edit = numberEdit()) {
        // An edit that already has the focus would ignore setFocus, so it gives the focus up
        // first.
        edit->clearFocus();
        edit->setFocus(Qt::OtherFocusReason);
    }
}

void KivoQuickJoinPage::onDeactivated()
{
    clearInput();
}

void KivoQuickJoinPage::onEnter()
{
    if (auto *join = findChild<KivoToolButton *>(kJoinButton))
        join->click();
}

QString KivoQuickJoinPage::verificationCodeSource()
{
    // Joining by number involves no verification code, so this and verificationCode always answer
    // with an empty text.
    return QString();
}

QString KivoQuickJoinPage::verificationCode()
{
    return QString();
}

void KivoQuickJoinPage::onVerificationCodeSent(bool)
{
}

// Turns the code into a text and two switches for showTip. Unlike the sign-in page, it never marks
// a field.
void KivoQuickJoinPage::showError(int code, int)
{
    struct Entry
    {
        const QString *text;
        bool topTip;
        bool error;
    };
    // Stays in force for each code without a case of its own. Code 20006, for example, replaces it
    // with the text for an ended meeting, topTip true and error false.
    Entry entry{&kText_join_conference_failed, true, true};
    switch (code) {
    case 15:
        entry = {&kText_version_disable_alert_title, true, true};
        break;
    case -102:
        entry = {&kText_network_failure, true, false};
        break;
    case -10002:
    case 20001:
    case 20007:
        entry = {&kText_conference_not_existed, true, false};
        break;
    case -10007:
        entry = {&kText_bind_company_first, false, false};
        break;
    case -10008:
        entry = {&kText_conference_join_failed_other_company, false, false};
        break;
    case 20002:
    case 20006:
        entry = {&kText_conference_ended_already, true, false};
        break;
    case 20003:
        entry = {&kText_pwd_error, true, true};
        break;
    case 20008:
        entry = {&kText_conference_not_started, true, false};
        break;
    case 20011:
        entry = {&kText_conference_locked_alert, true, true};
        break;
    case 20015:
        entry = {&kText_conference_room_is_occupied, true, true};
        break;
    case 100005:
        entry = {&kText_conference_id_error, true, false};
        break;
    case 52001105:
        entry = {&kText_conference_room_out_limit, true, true};
        break;
    default:
        break;
    }
    showTip(*entry.text, entry.topTip, entry.error);
}

bool KivoQuickJoinPage::eventFilter(QObject *watched, QEvent *event)
{
    // Recognises the number edit by its parent, the history editor. Keys of other widgets take the
    // normal way.
    if (event->type() != QEvent::KeyPress || !watched->parent()
        || watched->parent()->objectName() != kHistoryEditor)
        return IKivoHomePage::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    // Control must be the only modifier: with Shift held as well, the key is passed on unchanged.
    if (key->modifiers() != Qt::ControlModifier || key->key() != Qt::Key_V)
        return IKivoHomePage::eventFilter(watched, event);
    const QString candidate = KivoPastedMeetingNumber::linkFirst(QApplication::clipboard()->text(QClipboard::Clipboard));
    // Without a candidate the field keeps its text, and only the normal paste acts.
    if (!candidate.isEmpty()) {
        if (auto *edit = qobject_cast<QLineEdit *>(watched))
            edit->setText(candidate);
    }
    // The edit's own paste follows; its validator refuses anything but digits.
    return IKivoHomePage::eventFilter(watched, event);
}

void KivoQuickJoinPage::hideEvent(QHideEvent *event)
{
    IKivoHomePage::hideEvent(event);
    hidePopups();
}

void KivoQuickJoinPage::mousePressEvent(QMouseEvent *event)
{
    IKivoHomePage::mousePressEvent(event);
    // A press on the page outside its controls closes an open history list.
    hidePopups();
}

void KivoQuickJoinPage::updateJoinButton()
{
    auto *join = findChild<KivoToolButton *>(kJoinButton);
    QLineEdit *number = numberEdit();
    KivoLineEdit *name = nameEdit();
    if (!join || !number || !name)
        return;
    // A number without a name is not enough, nor a name without a number.
    const bool filled = !number->text().isEmpty() && !name->lineEdit()->text().isEmpty();
    // The action is shared with the meeting password page and triggers only while enabled: it
    // follows the input of the page that shows.
    if (QAction *action = join->defaultAction())
        action->setEnabled(filled);
    // Covers the time before an action is attached, when only the button itself can show the
    // state.
    join->setEnabled(filled);
}

void KivoQuickJoinPage::hidePopups()
{
    // Goes through all editors of this kind below the page, so one added later is covered too.
    for (KivoListViewEditor *editor : findChildren<KivoListViewEditor *>())
        editor->popupWidget()->hide();
}
