/*
 * Fills a panel with a title and one row per kind of document, showing its icon, its name and its
 * file suffixes. The constructor builds the rows from a local table and sets a first height.
 * showEvent corrects that height before the panel appears, because the suffix texts can wrap and
 * their height depends on the fonts in force by then.
 */
#include "clouddisk/kivocoursewarelistformattipper.h"

#include "app/kivoiconnames.h"
#include "app/kivouitexts.h"
#include "platform/kivoutils/kivothemer.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QStringList>
#include <QVBoxLayout>

namespace {
// kind and icon are references, so an entry copies neither string and what they refer to must live
// as long as the table.
struct FormatKind
{
    const QString &kind;
    QStringList suffixes;
    const QString &icon;
};
} // namespace

KivoCoursewareListFormatTipper::KivoCoursewareListFormatTipper(QWidget *parent)
    : KivoWidget(parent)
{
    // 232 wide, as high as its rows need: a kind's suffixes that do not fit one line (a long
    // caption in some languages) take a second one.
    setFixedWidth(232);
    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(12, 10, 12, 10);
    auto *title = new QLabel(kText_file_extension_title, this);
    title->setObjectName(QStringLiteral("popup_title"));
    title->setFixedHeight(32);
    layout->addWidget(title);
    layout->addSpacing(4);

    const FormatKind kinds[] = {
        {kText_ppt_file, {QStringLiteral("pptx"), QStringLiteral("ppt")}, kKivoIconFormatPptSmall},
        {kText_word_file, {QStringLiteral("docx"), QStringLiteral("doc")}, kKivoIconFormatDocSmall},
        {kText_excel_file, {QStringLiteral("xlsx"), QStringLiteral("xls")}, kKivoIconFormatXlsxSmall},
        {kText_pdf_file, {QStringLiteral("pdf")}, kKivoIconFormatPdfSmall},
        {kText_image_file,
         {QStringLiteral("png"), QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("bmp")},
         kKivoIconFormatImageSmall},
        {kText_txt_file, {QStringLiteral("txt")}, kKivoIconFormatTxtSmall},
    };
    for (const FormatKind &kind : kinds) {
        auto *row = new QWidget(this);
        row->setObjectName(QStringLiteral("item"));
        // A minimum and not a fixed height, so a row can grow when its suffix text wraps.
        row->setMinimumHeight(48);

        auto *icon = new QLabel(row);
        icon->setPixmap(KivoThemer::instance()->truncateIcon(kind.icon, QIcon::Normal));
        auto *kindLabel = new QLabel(kind.kind, row);
        kindLabel->setObjectName(QStringLiteral("title"));
        QString suffixes;
        // A space follows each suffix, the last one too, so pptx and ppt become "pptx ppt "; the
        // spaces are also where the label can break the line.
        for (const QString &suffix : kind.suffixes)
            suffixes += suffix + QLatin1Char(' ');
        auto *suffixLabel = new QLabel(QString(kText_file_extension_p).arg(suffixes), row);
        suffixLabel->setObjectName(QStringLiteral("support_type"));
        suffixLabel->setWordWrap(true);

        // Created without a parent; addLayout below hands it to the row's layout.
        auto *inner = new QHBoxLayout;
        inner->setSpacing(0);
        inner->setContentsMargins(0, 0, 0, 0);
        inner->addWidget(icon);
        inner->addSpacing(6);
        inner->addWidget(kindLabel);
        inner->addStretch();
        auto *rowLayout = new QVBoxLayout(row);
        rowLayout->setSpacing(0);
        rowLayout->setContentsMargins(0, 0, 0, 0);
        rowLayout->addStretch();
        rowLayout->addLayout(inner);
        rowLayout->addSpacing(0);
        rowLayout->addWidget(suffixLabel);
        rowLayout->addStretch();
        layout->addWidget(row);
    }
    layout->addStretch();
    // The height with every row at its minimum: 10 + 32 + 4 + 6 x 48 + 10 = 344.
    setFixedHeight(344);
}

KivoCoursewareListFormatTipper::~KivoCoursewareListFormatTipper() = default;

void KivoCoursewareListFormatTipper::showEvent(QShowEvent *event)
{
    // Style-sheet fonts and paddings take effect when a widget is polished, which may not have
    // happened before the first show. Polishing the panel and its children first lets the layout
    // measure with the final values.
    ensurePolished();
    for (QWidget *child : findChildren<QWidget *>())
        child->ensurePolished();
    // Worked out at each show, so the panel can grow and shrink again: a needed height of 360 is
    // taken as it is, while 330 still gives 344.
    setFixedHeight(qMax(344, layout()->heightForWidth(width())));
    KivoWidget::showEvent(event);
}
