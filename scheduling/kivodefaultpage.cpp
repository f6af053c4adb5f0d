/*
 * Shows a single no-result text, centred across the page and pushed 142 px down by the top margin;
 * nothing changes after construction.
 */
#include "scheduling/kivodefaultpage.h"

#include "app/kivouitexts.h"

#include <QLabel>
#include <QVBoxLayout>

KivoDefaultPage::KivoDefaultPage(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("home_conference_memberselect_pagedefault"));
    auto *label = new QLabel(kText_conference_search_noresult, this);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 142, 0, 0);
    layout->addWidget(label);
}
