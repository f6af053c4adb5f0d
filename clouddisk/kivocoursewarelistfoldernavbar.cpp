/*
 * Shows either the title of the space or the path to the open folder, as two pages of one stacked
 * layout. A click leaves the bar as it is and only emits goToFolder; the bar moves when openFolder
 * is called for the opened folder. openFolder updates m_path, which holds the full path, and
 * builds the buttons anew from it, so there can be fewer buttons than steps when the path is
 * shortened.
 */
#include "clouddisk/kivocoursewarelistfoldernavbar.h"

#include "app/kivodocumentkeys.h"
#include "app/kivoiconnames.h"
#include "platform/kivoutils/kivotoolbutton.h"

#include <QFontMetrics>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedLayout>

namespace {
const int kNavPageWidth = 323;
// The path is shortened while the top-level button and the path buttons need this much or more.
const int kPathWidthLimit = 277;
// One less than the limit: the largest total that still counts as fitting.
const int kElideBase = 276;
const int kTopLevelPadding = 12;
const int kEntryPadding = 14;
const QString kDots = QStringLiteral("...");

// One path button to be built. The real name stays beside the shown one, so a folder drawn as dots
// still sends its own id and name when clicked.
struct NavEntry
{
    QString id;
    QString name;
    QString shownName;
};
} // namespace

KivoCoursewareListFolderNavBar::KivoCoursewareListFolderNavBar(QWidget *parent)
    : KivoWidget(parent)
{
    m_stack = new QStackedLayout(this);
    m_stack->setContentsMargins(0, 0, 0, 0);
    m_stack->setSpacing(0);

    m_titlePage = new QFrame(this);
    auto *titleLayout = new QHBoxLayout(m_titlePage);
    titleLayout->setContentsMargins(20, 0, 0, 0);
    m_titleLabel = new QLabel(m_titlePage);
    titleLayout->addWidget(m_titleLabel);

    m_navPage = new QFrame(this);
    m_navPage->setFixedWidth(kNavPageWidth);
    auto *navLayout = new QHBoxLayout(m_navPage);
    navLayout->setAlignment(Qt::AlignLeft);
    navLayout->setContentsMargins(0, 0, 0, 0);
    navLayout->setSpacing(0);
    navLayout->addSpacing(8);
    m_backButton = new KivoToolButton(kKivoIconCloudDiskFolderBack, m_navPage);
    m_backButton->setButtonContentsMargins(0, 0, 0, 0);
    m_backButton->setFixedSize(30, 30);
    m_backButton->setIconAlignment(Qt::AlignCenter);
    m_backButton->setVisible(false);
    navLayout->addWidget(m_backButton);
    navLayout->addSpacing(8);
    m_separator = new QFrame(m_navPage);
    m_separator->setObjectName(QStringLiteral("foldet_nav_bar_v_separator"));
    m_separator->setFixedSize(1, 16);
    navLayout->addWidget(m_separator);
    navLayout->addSpacing(12);
    m_topLevelButton = new QPushButton(QString(), m_navPage);
    m_topLevelButton->setFlat(true);
    m_topLevelButton->setObjectName(QStringLiteral("folder_nav_bar_top_level_btn"));
    m_topLevelButton->setContentsMargins(0, 0, 0, 0);
    navLayout->addWidget(m_topLevelButton);

    // The order fixes the indexes used by openFolder and goToTopLevel: 0 is the title page, 1 the
    // path page.
    m_stack->addWidget(m_titlePage);
    m_stack->addWidget(m_navPage);
    m_stack->setCurrentIndex(0);

    connect(m_backButton, &KivoToolButton::clicked, this, &KivoCoursewareListFolderNavBar::onBackClicked);
    connect(m_topLevelButton, &QPushButton::clicked, this, &KivoCoursewareListFolderNavBar::onTopLevelClicked);
}

KivoCoursewareListFolderNavBar::~KivoCoursewareListFolderNavBar() = default;

// The title is also the name sent when the top level is asked for. A path already on show is not
// measured again until the next openFolder.
void KivoCoursewareListFolderNavBar::setRootTitle(const QString &title)
{
    m_titleLabel->setText(title);
    m_topLevelButton->setText(title);
}

QList<QPair<QString, QString>> KivoCoursewareListFolderNavBar::path() const
{
    return m_path;
}

QList<KivoToolButton *> KivoCoursewareListFolderNavBar::pathButtons() const
{
    return m_pathButtons;
}

// Emits nothing, so calling it in answer to goToFolder starts no second navigation.
void KivoCoursewareListFolderNavBar::goToTopLevel()
{
    clearPathButtons();
    m_path.clear();
    m_backButton->setVisible(false);
    m_stack->setCurrentIndex(0);
}

void KivoCoursewareListFolderNavBar::clearPathButtons()
{
    for (KivoToolButton *button : qAsConst(m_pathButtons)) {
        m_navPage->layout()->removeWidget(button);
        delete button;
    }
    m_pathButtons.clear();
}

void KivoCoursewareListFolderNavBar::openFolder(const QString &id, const QString &name)
{
    m_stack->setCurrentIndex(1);
    if (id.isEmpty() || id == kKivoDocumentFolderRoot || id == kKivoDocumentPersonalRoot) {
        goToTopLevel();
        return;
    }

    // A folder already on the path cuts the path back to it and keeps its stored name; an unknown
    // one is taken as a child of the current folder. With A > B > C open, A leaves just A, and D
    // gives A > B > C > D.
    int known = -1;
    for (int i = 0; i < m_path.size(); ++i) {
        if (m_path.at(i).first == id) {
            known = i;
            break;
        }
    }
    if (known >= 0)
        m_path.erase(m_path.begin() + known + 1, m_path.end());
    else
        m_path.append(qMakePair(id, name));
    m_backButton->setVisible(!m_path.isEmpty());

    clearPathButtons();

    const QFontMetrics metrics(m_topLevelButton->font());
    const int topWidth = metrics.horizontalAdvance(m_topLevelButton->text()) + kTopLevelPadding;
    auto widthOf = [&metrics](const NavEntry &entry) {
        return metrics.horizontalAdvance(entry.shownName) + kEntryPadding;
    };

    QList<NavEntry> shown;
    for (const auto &step : qAsConst(m_path))
        shown.append(NavEntry{step.first, step.second, step.second});

    bool dotsUsed = false;
    // A lone folder has nothing to drop before it, so its name goes straight to elidedText, which
    // returns it unchanged if it fits.
    bool elideLast = shown.size() == 1;
    if (shown.size() >= 2) {
        auto sum = [&]() {
            int total = topWidth;
            for (const NavEntry &entry : qAsConst(shown))
                total += widthOf(entry);
            return total;
        };
        // Say the top level takes 60, the dots 24 and four folders 80 each: 380 is too wide, dots
        // for the first give 324, and dropping the second gives 244, which fits. The first folder,
        // the last two and the full m_path remain.
        if (sum() >= kPathWidthLimit) {
            dotsUsed = true;
            shown[0].shownName = kDots;
            while (sum() >= kPathWidthLimit) {
                // Only the dots and the current folder are left. The current folder is never
                // dropped; its name is elided instead, and the break ends a loop that could
                // otherwise go on.
                if (shown.size() == 2) {
                    elideLast = true;
                    break;
                }
                shown.removeAt(1);
            }
        }
    }

    // The cast relies on the constructor giving this page a QHBoxLayout.
    auto *navLayout = static_cast<QHBoxLayout *>(m_navPage->layout());
    for (const NavEntry &entry : qAsConst(shown)) {
        auto *button = new KivoToolButton(kKivoIconCloudDiskFolderNextLevel, m_navPage);
        button->setText(entry.name);
        button->setIconSize(QSize(10, 10));
        button->setButtonContentsMargins(2, 0, 0, 0);
        button->setIconHorizontalOffset(0);
        button->setIconTextSpacing(4);
        button->setIconAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        button->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        button->setFixedHeight(30);
        button->setFixedWidth(widthOf(entry));
        // The click handler outlives the local list that entry refers to, so it captures copies.
        const QString folderId = entry.id;
        const QString folderName = entry.name;
        connect(button, &KivoToolButton::clicked, this, [this, folderId, folderName]() {
            emit goToFolder(folderId, folderName);
        });
        navLayout->addWidget(button);
        m_pathButtons.append(button);
    }

    if (elideLast && !m_pathButtons.isEmpty()) {
        const int dotsWidth = dotsUsed ? metrics.horizontalAdvance(kDots) + kEntryPadding : 0;
        KivoToolButton *last = m_pathButtons.last();
        // With 60 for the top level and 24 for the dots, the name is elided to 276 - 60 - 24 =
        // 192; without dots it gets 216.
        last->setText(metrics.elidedText(last->text(), Qt::ElideMiddle, kElideBase - topWidth - dotsWidth));
    }
    // The loop gave this button the folder's real name, so the dots are put in here. Dots are used
    // only with two or more entries, so this is never the button elided above.
    if (dotsUsed) {
        KivoToolButton *first = m_pathButtons.first();
        first->setText(kDots);
        first->setFixedWidth(metrics.horizontalAdvance(kDots) + kEntryPadding);
    }
}

// Asks for the step before the last: with A > B > C open that is B, and at a single step it is the
// top level. m_path stays untouched here; openFolder then finds B on the path and cuts off C.
void KivoCoursewareListFolderNavBar::onBackClicked()
{
    if (m_path.size() > 1) {
        const auto &parentStep = m_path.at(m_path.size() - 2);
        emit goToFolder(parentStep.first, parentStep.second);
    } else {
        emit goToFolder(QString(), m_titleLabel->text());
    }
}

void KivoCoursewareListFolderNavBar::onTopLevelClicked()
{
    // openFolder reads the empty id as the top level.
    emit goToFolder(QString(), m_titleLabel->text());
}
