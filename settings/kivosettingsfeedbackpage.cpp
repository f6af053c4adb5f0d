/*
 * Builds the feedback form and reports a submitted entry through commitFeedback. setupUi() creates
 * the widgets and connects them, and retranslate() gives them their texts, so the form stays
 * without captions until both have run. The question type model may arrive before or after the
 * widgets: it is kept in a member and put into the combo box by whichever step comes second. While
 * the user types, the text handler cuts the question to 200 characters and keeps the counter label
 * in step. The form stores and sends nothing itself.
 */
#include "settings/kivosettingsfeedbackpage.h"

#include "app/kivosettingskeys.h"
#include "app/kivouitexts.h"
#include "platform/kivoutils/kivofloatscrollbar.h"
#include "platform/kivoutils/kivotoolbutton.h"
#include "platform/oscompat/kivolog.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QStyle>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {

// Counted in UTF-16 units, as QString::size() does. The counter texts spell the 200 out in "0/200"
// and "%1/200", so a new limit has to be changed there too.
const int kMaxLength = 200;

QLabel *captionLabel(QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    label->setFixedHeight(20);
    return label;
}

} // namespace

KivoSettingsFeedbackPage::KivoSettingsFeedbackPage(QWidget *parent)
    : KivoSettingsPage(kKivoSettingsPageFeedback, parent)
{
}

KivoSettingsFeedbackPage::~KivoSettingsFeedbackPage()
{
    KIVO_LOG("Settings", "[%s][%s] [destruct] feedback page");
}

// Must run before the text handler or the submit slot can be used, since both reach the widgets
// without a check. Labels, placeholders and the button get no text here; that is left to
// retranslate().
void KivoSettingsFeedbackPage::setupUi()
{
    auto *area = new QScrollArea(this);
    // The content widget follows the width of the viewport and only grows in height, which is why
    // the horizontal scroll bar can be switched off.
    area->setWidgetResizable(true);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *areaBar = new KivoFloatScrollBar(Qt::Vertical, area, QStringLiteral("floatscrollbar"));
    areaBar->setFixedWidth(10);
    auto *content = new QWidget(area);

    m_typeLabel = captionLabel(content);
    m_typeCombo = new QComboBox(content);
    m_typeCombo->setFixedSize(318, 30);
    m_typeCombo->setView(new QListView(m_typeCombo));
    // A model set before the widgets existed was only remembered by setQuestionTypeModel(); it is
    // put to use here.
    if (m_questionTypeModel)
        m_typeCombo->setModel(m_questionTypeModel);

    m_questionLabel = captionLabel(content);
    m_question = new QTextEdit(content);
    m_question->setObjectName(QStringLiteral("question_textedit"));
    m_question->setReadOnly(false);
    m_question->setLineWrapMode(QTextEdit::WidgetWidth);
    // Breaks inside words as well, so a long run without spaces stays within the fixed width of
    // 318.
    m_question->setWordWrapMode(QTextOption::WrapAnywhere);
    m_question->setContextMenuPolicy(Qt::NoContextMenu);
    m_question->setFixedSize(318, 80);
    auto *questionBar = new KivoFloatScrollBar(Qt::Vertical, m_question);
    questionBar->setFixedWidth(6);

    m_counter = new QLabel(QStringLiteral("0/200"), content);
    m_counter->setObjectName(QStringLiteral("edit_count_label"));
    m_counter->setFixedHeight(16);
    m_counter->setAlignment(Qt::AlignRight | Qt::AlignBottom);
    // A dynamic property that style sheet rules can select on; onQuestionTextChanged() switches it
    // at the limit.
    m_counter->setProperty("is_maxlen", false);

    m_contactLabel = captionLabel(content);
    m_contact = new QLineEdit(content);
    m_contact->setFixedSize(318, 30);
    // Accepts either 1 to 20 digits or a mail address. The validator matches the whole input, and
    // a beginning that could still become a match counts as intermediate, so an address can be
    // typed one character at a time.
    const QRegularExpression contact(
        QStringLiteral("%1|%2").arg(QStringLiteral("^[0-9]{1,20}$"),
                                    QStringLiteral("\\w[-\\w.+]*@([A-Za-z0-9][-A-Za-z0-9]+\\.)+[A-Za-z]{2,14}")));
    m_contact->setValidator(new QRegularExpressionValidator(contact, m_contact));
    m_contact->setAttribute(Qt::WA_MacShowFocusRect, false);

    auto *submitHolder = new QWidget(content);
    submitHolder->setFixedHeight(24);
    auto *submitRow = new QHBoxLayout(submitHolder);
    submitRow->setSpacing(0);
    submitRow->setContentsMargins(0, 0, 0, 0);
    m_submit = new KivoToolButton(QString(), submitHolder);
    m_submit->setObjectName(QStringLiteral("commit_btn"));
    m_submit->setFixedSize(64, 24);
    m_submit->setProperty("settings_button", true);
    submitRow->addWidget(m_submit);
    submitRow->addStretch();

    auto *contentLayout = new QVBoxLayout(content);
    contentLayout->setSpacing(0);
    contentLayout->setContentsMargins(24, 24, 50, 0);
    contentLayout->addWidget(m_typeLabel);
    contentLayout->addSpacing(10);
    contentLayout->addWidget(m_typeCombo);
    contentLayout->addSpacing(14);
    contentLayout->addWidget(m_questionLabel);
    contentLayout->addSpacing(10);
    contentLayout->addWidget(m_question);
    contentLayout->addWidget(m_counter);
    contentLayout->addWidget(m_contactLabel);
    contentLayout->addSpacing(10);
    contentLayout->addWidget(m_contact);
    contentLayout->addSpacing(20);
    contentLayout->addWidget(submitHolder);
    contentLayout->addStretch();
    // The layout is already on the content widget at this point; QScrollArea needs that, as a
    // layout added after setWidget() would leave the content invisible.
    area->setWidget(content);

    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(area);

    connect(m_submit.data(), &KivoToolButton::clicked, this, &KivoSettingsFeedbackPage::onSubmitClicked);
    connect(m_question.data(), &QTextEdit::textChanged, this, &KivoSettingsFeedbackPage::onQuestionTextChanged);
}

void KivoSettingsFeedbackPage::retranslate()
{
    setTitle(kText_feedback);
    // Before setupUi() only the title can be set. The question field stands for all the widgets
    // here, since they are created together.
    if (!m_question)
        return;
    m_typeLabel->setText(kText_feedback_question_type);
    m_questionLabel->setText(kText_feedback_question);
    m_question->setPlaceholderText(kText_feedback_question_hint);
    m_contactLabel->setText(kText_contact_information);
    m_contact->setPlaceholderText(kText_contact_information_hint);
    m_submit->setText(kText_submit);
}

// A null model is remembered but not passed on, so the combo box keeps the model it shows.
void KivoSettingsFeedbackPage::setQuestionTypeModel(QAbstractItemModel *model)
{
    if (model == m_questionTypeModel)
        return;
    m_questionTypeModel = model;
    if (m_typeCombo && model)
        m_typeCombo->setModel(model);
}

// The checks allow a call before setupUi(). Clearing the question also runs
// onQuestionTextChanged(), which takes back the is_maxlen mark; the selected question type is left
// as it is.
void KivoSettingsFeedbackPage::clearInput()
{
    if (m_question)
        m_question->clear();
    if (m_counter)
        m_counter->setText(QStringLiteral("0/200"));
    if (m_contact)
        m_contact->clear();
}

QComboBox *KivoSettingsFeedbackPage::questionTypeCombo() const
{
    return m_typeCombo;
}

QTextEdit *KivoSettingsFeedbackPage::questionField() const
{
    return m_question;
}

QLabel *KivoSettingsFeedbackPage::counterLabel() const
{
    return m_counter;
}

QLineEdit *KivoSettingsFeedbackPage::contactField() const
{
    return m_contact;
}

KivoToolButton *KivoSettingsFeedbackPage::submitButton() const
{
    return m_submit;
}

// Example: 195 characters with 10 pasted at position 50 give length 205 and the cursor at 60, so
// positions 55 to 59 are removed, the first five pasted characters stay and the cursor goes to 55.
void KivoSettingsFeedbackPage::onQuestionTextChanged()
{
    const QString text = m_question->toPlainText();
    const int length = text.size();
    if (length > kMaxLength) {
        // Drop what was just typed or pasted: the characters right before the cursor.
        QTextCursor cursor = m_question->textCursor();
        const int end = cursor.position();
        const int start = qMax(0, end - (length - kMaxLength));
        QString kept = text;
        kept.remove(start, end - start);
        // Needed when fewer surplus characters stand before the cursor than must go. With 250
        // characters and the cursor at 0 nothing was removed above, and the end of the text is cut
        // instead.
        if (kept.size() > kMaxLength)
            kept.truncate(kMaxLength);
        // Emits textChanged again, so this method runs nested once with 200 characters and ends
        // without another cut. It also puts the cursor at the start, hence the repositioning that
        // follows.
        m_question->setPlainText(kept);
        cursor = m_question->textCursor();
        cursor.setPosition(qMin(start, kept.size()));
        m_question->setTextCursor(cursor);
    }
    // True from exactly 200 characters on; after a cut, length still holds the size before it,
    // which gives the same answer.
    m_counter->setProperty("is_maxlen", length > kMaxLength - 1);
    // Qt does not evaluate property selectors again when a dynamic property changes; removing and
    // applying the style makes the new is_maxlen value visible.
    m_counter->style()->unpolish(m_counter);
    m_counter->style()->polish(m_counter);
    m_counter->setText(QStringLiteral("%1/200").arg(qMin(length, kMaxLength)));
}

void KivoSettingsFeedbackPage::onSubmitClicked()
{
    // Categories count from 1: the first row gives 1, and a combo box without a selection (index
    // -1) gives 0. Contact and question go out as they stand, empty ones included.
    emit commitFeedback(m_typeCombo->currentIndex() + 1, m_contact->text(), m_question->toPlainText());
}
