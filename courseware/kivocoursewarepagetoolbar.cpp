#include "courseware/kivocoursewarepagetoolbar.h"

#include "courseware/kivocoursewarepaginationmodel.h"

#include <QStringListModel>

namespace {
// Width of the zoom controls, which the tool bar keeps in every title.
const int kZoomAreaWidth = 110;
} // namespace

KivoCoursewarePageToolBar::KivoCoursewarePageToolBar(QWidget *parent)
    : KivoWidget(QStringLiteral("courseware_pagination"), parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    setFixedHeight(32);
    setFixedWidth(kZoomAreaWidth);
}

KivoCoursewarePageToolBar::~KivoCoursewarePageToolBar() = default;

void KivoCoursewarePageToolBar::attach(KivoCoursewarePaginationModel *model)
{
    m_model = model;
}

KivoCoursewarePaginationModel *KivoCoursewarePageToolBar::paginationModel() const
{
    return m_model.data();
}

void KivoCoursewarePageToolBar::setZoomValueModel(QStringListModel *model)
{
    if (model == m_zoomValues)
        return;
    m_zoomValues = model;
    m_currentZoomRow = model ? model->rowCount() - 1 : -1;
}

void KivoCoursewarePageToolBar::setTitleStackIndex(int index)
{
    m_titleStackIndex = index;
}

int KivoCoursewarePageToolBar::titleStackIndex() const
{
    return m_titleStackIndex;
}

float KivoCoursewarePageToolBar::currentZoomValue() const
{
    if (!m_zoomValues || m_currentZoomRow < 0 || m_currentZoomRow >= m_zoomValues->rowCount())
        return 100.0f;
    QString text = m_zoomValues->index(m_currentZoomRow).data().toString();
    text.remove(QLatin1Char('%'));
    return text.toFloat();
}

void KivoCoursewarePageToolBar::adjustWidthToPageCount()
{
    // No page count to size for until the page area exists.
}

void KivoCoursewarePageToolBar::onUpdateScaleValue(double value)
{
    if (!m_zoomValues)
        return;
    const QString text = QStringLiteral("%1%").arg(int(value * 100));
    m_currentZoomRow = m_zoomValues->stringList().indexOf(text);
}
