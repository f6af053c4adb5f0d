/*
 * Builds the line edits of the sign-in pages in layers: a sized field first, then a clear button,
 * then the filter, length and placeholder of its purpose. The validators set here only filter
 * typing; whether a finished text is acceptable is tested separately with the patterns of
 * inputRule. Errors run through showErrorFromTable, which sends them either to showTip and so to
 * the window, or to a field looked up by object name. The names given to fields and those in the
 * error tables therefore have to agree.
 */
#include "signin/ikivohomepage.h"

#include "app/kivoiconnames.h"
#include "app/kivouitexts.h"
#include "platform/kivoutils/kivoindicatorwrapper.h"
#include "platform/kivoutils/kivolineedit.h"
#include "platform/kivoutils/kivotoolbutton.h"
#include "platform/kivoutils/kivoutilsglobal.h"
#include "platform/oscompat/kivolog.h"
#include "services/kivoappmiscservice.h"
#include "services/kivocoreservice.h"
#include "services/kivopreference.h"
#include "signin/kivocountrycodecombobox.h"

#include <QAction>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QRegExpValidator>

namespace {
const char *const kModule = "HOME_ENTRY";

constexpr int kEditHeight = 61;
constexpr int kInnerEditHeight = 42;
constexpr int kTopTipMs = 3000;
// The entry window's title bar is this high; top tips appear below it.
constexpr int kTopTipOffset = 52;
constexpr int kPhoneMaxLength = 20;
constexpr int kMailMaxLength = 50;
constexpr int kPasswordMaxLength = 16;
constexpr int kCodeMaxLength = 10;
// Preference feature: the telephone country code may be changed.
constexpr int kFeatureCountryCode = 64;

// As a validator this still lets a password be typed from the start: "abc" counts as an unfinished
// match and is accepted, while "abc-" can never match and the key is refused.
const QString kPasswordPattern = QStringLiteral("^[A-Za-z0-9]{8,16}$");
const QString kPhonePattern = QStringLiteral("^[0-9]{1,20}$");
const QString kCodePattern = QStringLiteral("^[\\d]{1,10}$");
const QString kMailPattern = QStringLiteral("\\w[-\\w.+]*@([A-Za-z0-9][-A-Za-z0-9]+\\.)+[A-Za-z]{2,14}");

bool isFeatureEnabled(int bit)
{
    KivoAppMiscService *misc = KivoCoreService::instance()->appMiscService();
    KivoPreference *preference = misc ? misc->preference() : nullptr;
    // A missing service or preference counts as enabled, so the country-code picker then stays
    // unlocked.
    return !preference || preference->isFeatureEnabled(bit);
}

void setValidator(KivoLineEdit *edit, const QRegExp &rule)
{
    // QLineEdit does not take ownership of a validator; making the line edit its parent ties their
    // lifetimes together.
    edit->lineEdit()->setValidator(new QRegExpValidator(rule, edit->lineEdit()));
}

// Fixed heights of the field and of its inner edit, shared by every builder.
KivoLineEdit *newEdit(QWidget *parent, int style)
{
    auto *edit = new KivoLineEdit(style, parent);
    edit->setFixedHeight(kEditHeight);
    edit->lineEdit()->setFixedHeight(kInnerEditHeight);
    return edit;
}

void setLeftTextMargin(QLineEdit *lineEdit, int left)
{
    // setTextMargins replaces all four margins, so the current ones are read first and only one
    // side is changed.
    QMargins margins = lineEdit->textMargins();
    margins.setLeft(left);
    lineEdit->setTextMargins(margins);
}

void setRightTextMargin(QLineEdit *lineEdit, int right)
{
    QMargins margins = lineEdit->textMargins();
    margins.setRight(right);
    lineEdit->setTextMargins(margins);
}

void attachClearAction(KivoLineEdit *edit, const QString &buttonName)
{
    // The action is a child of the edit and lives as long as it does, even when the name fits none
    // of the three buttons below.
    QAction *action = IKivoHomePage::createClearAction(edit, buttonName);
    if (buttonName == QLatin1String("btn_normal"))
        edit->attachNormalButtonAction(action);
    else if (buttonName == QLatin1String("btn_extra_1"))
        edit->attachExtraButtonAction(action, 1);
    else if (buttonName == QLatin1String("btn_extra_2"))
        edit->attachExtraButtonAction(action, 2);
}
} // namespace

// The leading colon sets these targets apart from the object names of fields, which stand in the
// same column of an error table.
const QString IKivoHomePage::kTopTip = QStringLiteral(":top_tip");
const QString IKivoHomePage::kTopTipError = QStringLiteral(":top_tip_error");
const QString IKivoHomePage::kTextHud = QStringLiteral(":text_hud");

IKivoHomePage::IKivoHomePage(QWidget *parent)
    : QWidget(parent)
{
}

IKivoHomePage::~IKivoHomePage() = default;

void IKivoHomePage::clearInput()
{
}

void IKivoHomePage::onActivated()
{
    // The search is recursive, so edits inside nested stages are reached as well, including those
    // not on display.
    const QList<KivoLineEdit *> edits = findChildren<KivoLineEdit *>();
    for (KivoLineEdit *edit : edits)
        edit->updateEditState();
}

void IKivoHomePage::onDeactivated()
{
}

void IKivoHomePage::onVerificationChecked(bool)
{
}

void IKivoHomePage::showError(int, int)
{
}

void IKivoHomePage::keyPressEvent(QKeyEvent *event)
{
    // Qt reports the main key as Key_Return and the keypad key as Key_Enter. The base class still
    // gets the event afterwards and normally ignores it, which lets it travel on to the parent
    // widget.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        onEnter();
    QWidget::keyPressEvent(event);
}

void IKivoHomePage::startLoading(const QString &text)
{
    emit loadingChanged(true);
    // The HUD is tied to this page and stopLoading names the same page, so both calls have to be
    // made on one page object.
    KivoIndicatorWrapper::showProgressHUD(this, text);
}

void IKivoHomePage::stopLoading()
{
    emit loadingChanged(false);
    KivoIndicatorWrapper::hideHUD(this);
}

void IKivoHomePage::showTip(const QString &text, bool topTip, bool error)
{
    // page -> page container -> right container -> entry window
    QWidget *window = parentWidget();
    // The first parentWidget() call has already climbed one level, and the loop adds two more, for
    // level 1 and 2. If the chain ends sooner, window is null and the tip is only logged.
    for (int level = 1; window && level < 3; ++level)
        window = window->parentWidget();
    if (!window) {
        KIVO_LOG(kModule, "[%s][%s] control is null");
        return;
    }
    if (topTip) {
        KivoIndicatorWrapper::showTopTip(window, error ? KivoUtils::TopTipError : KivoUtils::TopTipNormal, text,
                                         kTopTipMs, kTopTipOffset);
        return;
    }
    KivoIndicatorWrapper::showTextHUD(window, text, QPoint(0, 0), false);
}

QString IKivoHomePage::countryCode() const
{
    auto *picker = findChild<KivoCountryCodeComboBox *>(QStringLiteral("country_code"));
    return picker ? picker->currentCountryCode() : QString();
}

QRegExp IKivoHomePage::inputRule(int rule)
{
    switch (rule) {
    case 0:
        return QRegExp(kPasswordPattern);
    case 1:
        // The two lookaheads refuse digits alone and letters alone before the length is tested:
        // "12345678" and "abcdefgh" fail, "abcd1234" passes, "abc123" is too short.
        return QRegExp(QStringLiteral("^(?![0-9]+$)(?![a-zA-Z]+$)[0-9A-Za-z]{8,16}$"));
    case 2:
        return QRegExp(kCodePattern);
    case 3:
        return QRegExp(kPhonePattern);
    case 4:
        return QRegExp(kMailPattern);
    case 5:
        return QRegExp(QStringLiteral("%1|%2").arg(kPhonePattern, kMailPattern));
    default:
        KIVO_LOG_WARN(kModule, "[WARN][%s][%s] unknown input rule:%d", rule);
        // A set that holds no character: nothing matches, not even an empty text.
        return QRegExp(QStringLiteral("[^\\s\\S]"));
    }
}

QRegExp IKivoHomePage::mailAccountRule()
{
    // QRegExp reads \x with four hex digits, whereas QRegularExpression needs braces around them,
    // so the pattern cannot be moved there unchanged. It judges single characters and not the form
    // of an address, which leaves half-typed input acceptable.
    return QRegExp(QStringLiteral("^[^\\x4e00-\\x9fa5/\\s]+$"));
}

void IKivoHomePage::restrictFocusToEdits(QWidget *root)
{
    if (!root)
        return;
    // Only widgets that exist at this moment are changed, and root itself is not among them. A
    // page has to build its controls before the call; those added later keep their own focus
    // policy.
    const QList<QWidget *> widgets = root->findChildren<QWidget *>();
    for (QWidget *widget : widgets) {
        if (!qobject_cast<QLineEdit *>(widget))
            widget->setFocusPolicy(Qt::NoFocus);
    }
}

QAction *IKivoHomePage::createClearAction(KivoLineEdit *edit, const QString &buttonName)
{
    KivoToolButton *button = edit->findChild<KivoToolButton *>(buttonName);
    // A field style may lack this button; the action is still made and returned, and the handlers
    // below then work on the action alone.
    if (button) {
        button->setProperty("use_clear", true);
        button->setFixedSize(14, 14);
        button->setIconName(kKivoIconListEditorClose);
    }
    auto *action = new QAction(edit);
    action->setCheckable(true);
    action->setChecked(true);
    action->setVisible(false);
    QLineEdit *lineEdit = edit->lineEdit();
    // Clearing a filled edit emits textChanged with an empty text, which in turn hides the action
    // and its button.
    QObject::connect(action, &QAction::triggered, lineEdit, &QLineEdit::clear);
    QPointer<KivoToolButton> guard(button);
    // The button follows the action. Hidden equal to visible means that the two disagree, so
    // setVisible runs only when there is something to change. isHidden() is used because
    // isVisible() is also false while a parent is hidden, which says nothing about the button's
    // own setting.
    QObject::connect(action, &QAction::changed, edit, [guard, action]() {
        if (guard && guard->isHidden() == action->isVisible())
            guard->setVisible(action->isVisible());
    });
    QObject::connect(lineEdit, &QLineEdit::textChanged, action,
                     [action](const QString &text) { action->setVisible(!text.isEmpty()); });
    QObject::connect(edit, &KivoLineEdit::focusChanged, action, [action, lineEdit](bool focus) {
        action->setVisible(!lineEdit->text().isEmpty() && focus);
    });
    return action;
}

KivoLineEdit *IKivoHomePage::createPlainEdit(QWidget *parent)
{
    KivoLineEdit *edit = newEdit(parent, KivoUtils::LineEditNormal);
    setRightTextMargin(edit->lineEdit(), 14);
    attachClearAction(edit, QStringLiteral("btn_normal"));
    return edit;
}

KivoLineEdit *IKivoHomePage::createAccountEdit(QWidget *parent, int kind)
{
    KivoLineEdit *edit = createPlainEdit(parent);
    QLineEdit *lineEdit = edit->lineEdit();
    switch (kind) {
    case 0: {
        // The picker sits inside the line edit and needs a horizontal layout there. Without one
        // the field remains a plain phone field, and countryCode() finds no picker in it.
        if (auto *box = qobject_cast<QHBoxLayout *>(lineEdit->layout())) {
            auto *separator = new QFrame(lineEdit);
            separator->setObjectName(QStringLiteral("country_code_line"));
            separator->setFrameShadow(QFrame::Plain);
            separator->setFrameShape(QFrame::VLine);
            separator->setFixedSize(1, 20);
            auto *picker = new KivoCountryCodeComboBox(lineEdit);
            picker->setObjectName(QStringLiteral("country_code"));
            if (!isFeatureEnabled(kFeatureCountryCode))
                picker->setLocked(true);
            picker->setFixedSize(79, 40);
            // Both go in at position 0, so the picker, inserted second, ends up left of the
            // separator.
            box->insertWidget(0, separator, 0, Qt::AlignLeft);
            box->insertWidget(0, picker, 0, Qt::AlignLeft);
            // Picker and separator take 79 + 1 = 80 pixels; the margin of 92 leaves 12 for spacing
            // before the typed text.
            setLeftTextMargin(lineEdit, 92);
        }
        setValidator(edit, inputRule(3));
        lineEdit->setMaxLength(kPhoneMaxLength);
        lineEdit->setPlaceholderText(kText_input_phone);
        // This action has no text and no slot connected here; it marks the field as a phone field
        // through its object name and its data.
        auto *isPhone = new QAction(edit);
        isPhone->setObjectName(QStringLiteral("is_phone"));
        isPhone->setData(true);
        lineEdit->addAction(isPhone);
        break;
    }
    case 1:
        setValidator(edit, mailAccountRule());
        lineEdit->setPlaceholderText(kText_input_mail);
        lineEdit->setMaxLength(kMailMaxLength);
        break;
    case 2:
        // Digits pass the mail filter too, so it serves both kinds of account. Telling whether the
        // text really is one of them takes inputRule(5).
        setValidator(edit, mailAccountRule());
        lineEdit->setPlaceholderText(kText_input_phone_or_mail);
        lineEdit->setMaxLength(kMailMaxLength);
        break;
    default:
        break;
    }
    return edit;
}

KivoLineEdit *IKivoHomePage::createPasswordEdit(QWidget *parent, int kind)
{
    // The style flags decide which buttons the field has; toggle and clear name the button that
    // takes each role, null for none.
    struct Form
    {
        int style;
        const char *toggle;
        const char *clear;
    };
    // The index is the kind. In kind 1 btn_normal has neither role, so the toggle and the clear
    // button move to the two extra buttons and btn_normal stays free for the page.
    static const Form forms[] = {
        {KivoUtils::LineEditNormal | KivoUtils::LineEditExtra1, "btn_normal", "btn_extra_1"},
        {KivoUtils::LineEditNormal | KivoUtils::LineEditCodeButton | KivoUtils::LineEditExtra1
             | KivoUtils::LineEditExtra2,
         "btn_extra_1", "btn_extra_2"},
        {KivoUtils::LineEditNormal, nullptr, "btn_normal"},
    };
    // A kind outside 0 to 2 gives a masked field without toggle or clear button and never indexes
    // past the table.
    const Form form = (kind >= 0 && kind <= 2) ? forms[kind] : Form{KivoUtils::LineEditNormal, nullptr, nullptr};

    KivoLineEdit *edit = newEdit(parent, form.style);
    QLineEdit *lineEdit = edit->lineEdit();
    lineEdit->setMaxLength(kPasswordMaxLength);
    lineEdit->setPlaceholderText(kind == 1 ? kText_input_pwd : kText_pwd_correct_format);
    edit->enablePasswordKeyBoard(true);
    // This filter accepts letters alone or digits alone; for a new password the mix is tested by
    // inputRule(1) while the text changes.
    setValidator(edit, QRegExp(kPasswordPattern));

    if (form.toggle) {
        if (KivoToolButton *toggle = edit->findChild<KivoToolButton *>(QLatin1String(form.toggle))) {
            // the field's own clear behaviour does not apply to a visibility toggle
            toggle->setProperty("use_clear", false);
            toggle->setCheckable(true);
            toggle->setFixedSize(16, 16);
            toggle->setIconName(kKivoIconPwdHidden);
            toggle->show();
            QPointer<KivoToolButton> guard(toggle);
            // Checked means readable text. clicked is not emitted by setChecked(), so code that
            // changes the check state itself must also set the echo mode and the icon.
            QObject::connect(toggle, &QAbstractButton::clicked, lineEdit, [guard, lineEdit](bool checked) {
                lineEdit->setEchoMode(checked ? QLineEdit::Normal : QLineEdit::Password);
                if (guard)
                    guard->setIconName(checked ? kKivoIconPwdShow : kKivoIconPwdHidden);
            });
        }
    }
    if (kind == 0) {
        // The format tip stays while the text is not yet a valid password: a valid one, or none,
        // hides it (and with it any earlier error of the field).
        QObject::connect(lineEdit, &QLineEdit::textChanged, edit, [edit](const QString &text) {
            // "abcdefgh" is long enough but holds no digit, so the tip shows; "abcdefg1" hides it.
            if (text.isEmpty() || inputRule(1).exactMatch(text))
                edit->showErrorTips(false, QString(), false);
            else
                edit->showErrorTips(true, kText_pwd_format_error, true);
        });
    }
    if (form.clear)
        attachClearAction(edit, QLatin1String(form.clear));
    // This agrees with the toggle's unchecked state and its first icon. A field without a toggle
    // stays masked.
    lineEdit->setEchoMode(QLineEdit::Password);
    return edit;
}

KivoLineEdit *IKivoHomePage::createVerificationCodeEdit(QWidget *parent)
{
    KivoLineEdit *edit =
        newEdit(parent, KivoUtils::LineEditNormal | KivoUtils::LineEditCodeButton | KivoUtils::LineEditExtra1);
    // Pages look the field up by this name and use it as a target in error tables, so a change has
    // to be made in those places too.
    edit->setObjectName(QStringLiteral("edit_verification_code"));
    edit->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    QLineEdit *lineEdit = edit->lineEdit();
    setValidator(edit, QRegExp(kCodePattern));
    lineEdit->setMaxLength(kCodeMaxLength);
    lineEdit->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Here btn_normal is the button that requests a code, which is why the clear role goes to
    // btn_extra_1.
    if (KivoToolButton *codeButton = edit->findChild<KivoToolButton *>(QStringLiteral("btn_normal")))
        codeButton->setFixedWidth(116);
    lineEdit->setPlaceholderText(kText_input_verification_code);
    attachClearAction(edit, QStringLiteral("btn_extra_1"));
    return edit;
}

void IKivoHomePage::showErrorFromTable(const ErrorEntry *table, int count, int code, const QString &fallback)
{
    QString target = kTopTipError;
    // The pointer stays on the fallback until a row matches. The first match ends the search, so a
    // second row with the same code has no effect.
    const QString *text = &fallback;
    for (int i = 0; i < count; ++i) {
        if (table[i].code == code) {
            target = table[i].target;
            text = table[i].text;
            break;
        }
    }
    // A row with a null text or an empty target silences its code on purpose: it matched, so the
    // fallback does not appear either.
    if (!text || target.isEmpty())
        return;
    if (target == kTopTip || target == kTopTipError) {
        showTip(*text, true, target == kTopTipError);
        return;
    }
    if (target == kTextHud) {
        showTip(*text, false, false);
        return;
    }
    // Any other target is taken as an object name and searched for in the whole page, so field
    // names should be unique within a page.
    if (auto *field = findChild<KivoLineEdit *>(target))
        field->showErrorTips(true, *text, false);
}
