/*
 * Gives account pages their shared form parts and keeps those parts fitted to the page. The field
 * factories build on one another: a bare field gets a clear button, then a pattern, length and
 * placeholder. Titles carry the width asked for in a property, which fitFormLabels reads at each
 * resize and show to size them and to set the side margins. The page hooks have no effect at this
 * level, and the Enter keys lead to confirm().
 */
#include "personalcenter/ikivoaccountsecuritypage.h"

#include "app/kivoiconnames.h"
#include "app/kivouitexts.h"
#include "platform/kivoutils/kivolineedit.h"
#include "platform/kivoutils/kivotoolbutton.h"
#include "platform/kivoutils/kivoutilsglobal.h"
#include "signin/ikivohomepage.h"

#include <QAction>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QRegExp>
#include <QRegExpValidator>
#include <QResizeEvent>
#include <QShowEvent>
#include <QVBoxLayout>

namespace {

const QString kMobilePattern = QStringLiteral("^[0-9]{1,20}$");
// The validator lets fewer than 8 characters stand as unfinished input, so a field that is filled
// need not yet hold an acceptable password.
const QString kPasswordPattern = QStringLiteral("^[A-Za-z0-9]{8,16}$");
const QString kCodePattern = QStringLiteral("^[0-9]{1,10}$");
// The pattern is the tighter limit here: the validator refuses the 21st digit before this length
// is reached.
constexpr int kMobileMaxLength = 24;
constexpr int kMailMaxLength = 50;
constexpr int kPasswordMaxLength = 16;
constexpr int kCodeMaxLength = 10;
// A form: titles, a spacing of 12 and fields of 278, between side margins of 40 that may give
// way down to 16.
constexpr int kFieldWidth = 278;
constexpr int kFormSpacing = 12;
constexpr int kSideMargin = 40;
constexpr int kMinSideMargin = 16;
const char *const kFormWidthProperty = "form_title_width";
// A password field's end: its margin of 10, the clear button of 14 and the show/hide button of
// 16, with gaps of 6 before each.
constexpr int kPasswordButtonsWidth = 10 + 14 + 16 + 2 * 6;

// The validator is a child of the line edit and is deleted with it.
void setPattern(KivoLineEdit *edit, const QRegExp &rule)
{
    edit->lineEdit()->setValidator(new QRegExpValidator(rule, edit->lineEdit()));
}

// A field of 278 x 52 whose inner line edit is 278 x 34, with a right margin of 10. The edit
// starts at the frame's left edge: its text keeps 10 px from the frame.
KivoLineEdit *newField(QWidget *parent, int style)
{
    auto *edit = new KivoLineEdit(style, parent);
    // The same 278 as kFieldWidth, which fitFormLabels counts on when it shares out a step's
    // width; change them together.
    edit->setFixedSize(278, 52);
    edit->lineEdit()->setFixedSize(278, 34);
    edit->setEditMargins(0, 0, 10, 0);
    const QMargins text = edit->lineEdit()->textMargins();
    edit->lineEdit()->setTextMargins(10, text.top(), text.right(), text.bottom());
    return edit;
}

// The clear behaviour of a side button (shared with the sign-in pages' fields).
void attachClear(KivoLineEdit *edit, bool normalButton)
{
    // One flag picks both the button's name and the slot the action goes into, so the two agree.
    // Extra slot 1 serves the password field, whose normal button shows and hides the text.
    QAction *action = IKivoHomePage::createClearAction(
        edit, normalButton ? QStringLiteral("btn_normal") : QStringLiteral("btn_extra_1"));
    if (normalButton)
        edit->attachNormalButtonAction(action);
    else
        edit->attachExtraButtonAction(action, 1);
}

} // namespace

IKivoAccountSecurityPage::IKivoAccountSecurityPage(QWidget *parent)
    : QWidget(parent)
{
}

IKivoAccountSecurityPage::~IKivoAccountSecurityPage() = default;

void IKivoAccountSecurityPage::pageEntered()
{
}

void IKivoAccountSecurityPage::pageLeft()
{
}

void IKivoAccountSecurityPage::confirm()
{
}

bool IKivoAccountSecurityPage::canLeavePage()
{
    return true;
}

void IKivoAccountSecurityPage::showError(int code, QString text)
{
    Q_UNUSED(code)
    Q_UNUSED(text)
}

void IKivoAccountSecurityPage::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        confirm();
    // QWidget ignores the key, so it travels on to the parent widget even after confirm() has run.
    QWidget::keyPressEvent(event);
}

// Finds the field by its object name and clears the tips of all fields first, so that one error
// shows at a time. An unknown name returns before that and leaves the present tips alone.
void IKivoAccountSecurityPage::showFieldError(const QString &fieldName, const QString &text)
{
    KivoLineEdit *target = findChild<KivoLineEdit *>(fieldName);
    if (!target)
        return;
    const QList<KivoLineEdit *> fields = findChildren<KivoLineEdit *>();
    for (KivoLineEdit *field : fields)
        field->showErrorTips(false, QString(), false);
    target->showErrorTips(true, text, false);
}

KivoLineEdit *IKivoAccountSecurityPage::createClearableEdit(QWidget *parent)
{
    KivoLineEdit *edit = newField(parent, KivoUtils::LineEditNormal);
    attachClear(edit, true);
    return edit;
}

KivoLineEdit *IKivoAccountSecurityPage::createAccountEdit(QWidget *parent, bool phone, bool clearable)
{
    KivoLineEdit *edit = clearable ? createClearableEdit(parent) : newField(parent, KivoUtils::LineEditNormal);
    QLineEdit *lineEdit = edit->lineEdit();
    if (phone) {
        setPattern(edit, QRegExp(kMobilePattern, Qt::CaseSensitive, QRegExp::RegExp));
        lineEdit->setMaxLength(kMobileMaxLength);
        lineEdit->setPlaceholderText(kText_input_phone);
    } else {
        // Refuses CJK ideographs, "/" and white space while typing; the controller checks the
        // whole address before any request.
        setPattern(edit, IKivoHomePage::mailAccountRule());
        lineEdit->setPlaceholderText(kText_input_mail);
        lineEdit->setMaxLength(kMailMaxLength);
    }
    return edit;
}

KivoLineEdit *IKivoAccountSecurityPage::createPasswordEdit(QWidget *parent, const QString &hint)
{
    KivoLineEdit *edit = newField(parent, KivoUtils::LineEditNormal | KivoUtils::LineEditExtra1);
    QLineEdit *lineEdit = edit->lineEdit();
    lineEdit->setMaxLength(kPasswordMaxLength);
    edit->enablePasswordKeyBoard(true);
    // the text and its place-holder end before the show/hide and clear buttons at the field's end
    const QMargins text = lineEdit->textMargins();
    // With the left margin of 10 and 52 on the right, at most 278 - 10 - 52 = 216 pixels remain
    // for the text.
    lineEdit->setTextMargins(text.left(), text.top(), kPasswordButtonsWidth, text.bottom());
    setPattern(edit, QRegExp(kPasswordPattern, Qt::CaseSensitive, QRegExp::RegExp));
    lineEdit->setEchoMode(QLineEdit::Password);

    // Without a normal button the field is still complete, but its text stays hidden.
    if (KivoToolButton *toggle = edit->normalButton()) {
        toggle->setProperty("use_clear", false);
        toggle->setCheckable(true);
        toggle->setFixedSize(16, 16);
        toggle->setIconName(kKivoIconPwdHidden);
        toggle->show();
        QPointer<KivoToolButton> guard(toggle);
        // The line edit is the connection's context, so the connection ends with it and the
        // captured pointer is valid whenever this runs.
        QObject::connect(toggle, &QAbstractButton::toggled, lineEdit, [guard, lineEdit](bool checked) {
            lineEdit->setEchoMode(checked ? QLineEdit::Normal : QLineEdit::Password);
            if (guard)
                guard->setIconName(checked ? kKivoIconPwdShow : kKivoIconPwdHidden);
        });
    }
    attachClear(edit, false);

    // The hint appears with the first character and goes once the field is emptied; an empty hint
    // connects nothing.
    if (!hint.isEmpty()) {
        QObject::connect(lineEdit, &QLineEdit::textChanged, edit, [edit, hint](const QString &text) {
            if (text.isEmpty())
                edit->showErrorTips(false, QString(), false);
            else
                edit->showErrorTips(true, hint, true);
        });
    }
    return edit;
}

KivoLineEdit *IKivoAccountSecurityPage::createVerifyCodeEdit(QWidget *parent)
{
    KivoLineEdit *edit = createClearableEdit(parent);
    // The frame and the inner edit both have fixed sizes from newField, so both have to be
    // narrowed.
    edit->setFixedSize(192, 52);
    edit->lineEdit()->setFixedSize(192, 34);
    setPattern(edit, QRegExp(kCodePattern, Qt::CaseSensitive, QRegExp::RegExp));
    edit->lineEdit()->setMaxLength(kCodeMaxLength);
    edit->lineEdit()->setPlaceholderText(kText_input_verification_code);
    return edit;
}

QFormLayout *IKivoAccountSecurityPage::createFormLayout()
{
    auto *form = new QFormLayout;
    form->setSpacing(0);
    form->setContentsMargins(0, 0, 0, 0);
    // Equal to kFormSpacing, which fitFormLabels subtracts; a change here has to be made there
    // too.
    form->setHorizontalSpacing(12);
    form->setVerticalSpacing(2);
    form->setLabelAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    form->setFormAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return form;
}

QLabel *IKivoAccountSecurityPage::createFormLabel(const QString &text, QWidget *parent, int width, const QString &name)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    label->setFixedSize(width, 34);
    // the width asked for; the page fits the title to its place once it is laid out in its font
    label->setProperty(kFormWidthProperty, width);
    return label;
}

void IKivoAccountSecurityPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    fitFormLabels();
}

void IKivoAccountSecurityPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A title's text or font may have changed without the page being resized, so the titles are
    // measured again at each show.
    fitFormLabels();
}

void IKivoAccountSecurityPage::fitFormLabels()
{
    // Each step of a page is a widget with its own margins; the titles of its form share the
    // room its fields leave. A title is as wide as asked, wider where its text needs it, up to
    // that room; a longer one goes on to a second line. The step's side margins give way (down
    // to kMinSideMargin) where the widest title and the fields do not fit between them.
    for (QLabel *label : findChildren<QLabel *>()) {
        // Only labels made by createFormLabel carry this property; other labels, and titles whose
        // parent has no layout, keep their size.
        const QVariant asked = label->property(kFormWidthProperty);
        QWidget *step = label->parentWidget();
        if (!asked.isValid() || !step || !step->layout())
            continue;
        // Applies the style sheet's font before it is measured; otherwise the width could be that
        // of another font.
        label->ensurePolished();
        const int width = asked.toInt();
        // A step of 440 leaves 440 - 32 - 12 - 278 = 118 for the title. A step of 390 leaves 68,
        // and a title asked to be 80 wide still gets its 80.
        const int room = qMax(width, step->width() - 2 * kMinSideMargin - kFormSpacing - kFieldWidth);
        const QFontMetrics fm(label->font());
        const QString text = label->text();
        const int need = fm.horizontalAdvance(text) + 1;
        if (need <= room) {
            // Turned off again because the title may have wrapped when the page was narrower.
            label->setWordWrap(false);
            label->setFixedSize(qMax(width, need), 34);
        } else {
            label->setWordWrap(true);
            // The 1000 only gives the wrapped text height to grow into; the label takes the height
            // measured, but not less than 34.
            const QRect wrapped = fm.boundingRect(QRect(0, 0, room, 1000), Qt::TextWordWrap, text);
            label->setFixedSize(qMax(width, qMin(room, wrapped.width() + 1)), qMax(34, wrapped.height()));
        }
    }
    QList<QWidget *> steps = findChildren<QWidget *>();
    // findChildren does not return the page itself, whose own layout may hold titles as well.
    steps.prepend(this);
    for (QWidget *step : qAsConst(steps)) {
        auto *outer = qobject_cast<QBoxLayout *>(step->layout());
        if (!outer)
            continue;
        int column = 0;
        // Direct children only, so that titles in a nested step count for that step alone. The
        // widest one sets the column.
        for (QLabel *label : step->findChildren<QLabel *>(QString(), Qt::FindDirectChildrenOnly))
            if (label->property(kFormWidthProperty).isValid())
                column = qMax(column, label->width());
        if (column == 0)
            continue;
        // The leftover width is split between the two sides. With a column of 100, a step of 440
        // gives (440 - 390) / 2 = 25; a step of 500 gives 55, cut to 40; a step of 400 gives 5,
        // raised to 16.
        const int side = qBound(kMinSideMargin, (step->width() - column - kFormSpacing - kFieldWidth) / 2, kSideMargin);
        const QMargins m = outer->contentsMargins();
        // A resize that leaves the sides as they are causes no new layout pass; top and bottom
        // keep the values the step had.
        if (m.left() != side || m.right() != side)
            outer->setContentsMargins(side, m.top(), side, m.bottom());
    }
}

KivoToolButton *IKivoAccountSecurityPage::createFinishButton(const QString &name, const QString &text, QWidget *parent)
{
    auto *button = new KivoToolButton(QString(), parent);
    button->setObjectName(name);
    // Starts disabled, and nothing in this class enables it: that is up to the page, for instance
    // from a watchTexts callback that asks allFilled.
    button->setEnabled(false);
    button->setText(text);
    button->setFixedSize(86, 34);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

QHBoxLayout *IKivoAccountSecurityPage::createButtonRow(KivoToolButton *button)
{
    // Made without a parent, so the caller has to add it to a layout or widget, which then owns
    // it.
    auto *row = new QHBoxLayout;
    row->setSpacing(0);
    row->setContentsMargins(0, 0, 0, 0);
    row->addStretch();
    row->addWidget(button);
    return row;
}

// Both output pointers are written without a check and must not be null. The field and the button
// belong to the returned row, so they live no longer than it does.
QWidget *IKivoAccountSecurityPage::createCodeRow(QWidget *parent, KivoLineEdit **codeEdit,
                                                 KivoToolButton **requestButton, bool pointingCursor, int spacing)
{
    auto *row = new QWidget(parent);
    KivoLineEdit *code = createVerifyCodeEdit(row);
    code->setObjectName(QStringLiteral("edit_verify_code"));
    auto *request = new KivoToolButton(QString(), row);
    request->setObjectName(QStringLiteral("btn_verify_code_request"));
    request->setText(kText_get_veri_code_p);
    // With no spacing the row takes 192 + 85 = 277, one pixel less than a plain field.
    request->setFixedSize(85, 34);
    if (pointingCursor)
        request->setCursor(Qt::PointingHandCursor);

    auto *column = new QVBoxLayout;
    column->setSpacing(0);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(request);
    // The field is 52 high and the button 34; the stretch takes the other 18, so the button stays
    // at the top beside the inner edit.
    column->addStretch();

    auto *layout = new QHBoxLayout(row);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(code);
    if (spacing > 0)
        layout->addSpacing(spacing);
    layout->addLayout(column);
    layout->addStretch();

    *codeEdit = code;
    *requestButton = request;
    return row;
}

// Each connection keeps its own copy of the callback and ends with the context or the field. The
// callback does not run at once, so a caller with prefilled fields has to run it once itself.
// Unlike allFilled, this does not accept null fields.
void IKivoAccountSecurityPage::watchTexts(const QList<KivoLineEdit *> &fields, QObject *context,
                                          const std::function<void()> &update)
{
    for (KivoLineEdit *field : fields)
        QObject::connect(field->lineEdit(), &QLineEdit::textChanged, context, [update]() { update(); });
}

bool IKivoAccountSecurityPage::allFilled(const QList<KivoLineEdit *> &fields)
{
    for (KivoLineEdit *field : fields) {
        // A null field counts as empty, while white space counts as text. An empty list is
        // reported as filled.
        if (!field || field->lineEdit()->text().isEmpty())
            return false;
    }
    return true;
}
