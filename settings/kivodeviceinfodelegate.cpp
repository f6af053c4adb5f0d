/*
 * Paints a row of the device list: icon, name, login time, system and a tag on the local device.
 * The index supplies only the row number; the data comes from the model given to setModel, and
 * without one just the base class's drawing appears. Icons and fonts are prepared once in the
 * constructor because paint runs for every row drawn.
 */
#include "settings/kivodeviceinfodelegate.h"

#include "app/kivouitexts.h"
#include "platform/kivoutils/kivothemer.h"
#include "settings/kivosecurityinfomodel.h"

#include <QFontMetrics>
#include <QPainter>
#include <QSysInfo>

namespace {
const int kNameWidth = 220;
} // namespace

KivoDeviceInfoDelegate::KivoDeviceInfoDelegate(QObject *parent)
    : QStyledItemDelegate(parent)
{
    m_mobileIcon = KivoThemer::instance()->truncateIcon(QStringLiteral("device_mobile"), QIcon::Normal);
    m_desktopIcon = KivoThemer::instance()->truncateIcon(QStringLiteral("device_desktop"), QIcon::Normal);
    m_nameFont.setPixelSize(12);
    m_tagFont.setPixelSize(10);
}

KivoDeviceInfoDelegate::~KivoDeviceInfoDelegate() = default;

void KivoDeviceInfoDelegate::setModel(KivoSecurityInfoModel *model)
{
    m_model = model;
}

KivoSecurityInfoModel *KivoDeviceInfoDelegate::model() const
{
    return m_model.data();
}

void KivoDeviceInfoDelegate::setPressed(bool pressed)
{
    m_pressed = pressed;
}

void KivoDeviceInfoDelegate::setHoveredRow(int row)
{
    m_hoveredRow = row;
}

int KivoDeviceInfoDelegate::hoveredRow() const
{
    return m_hoveredRow;
}

// Matches single values exactly; any other number, such as 0, 1 or a sum like 6, is shown as
// Windows.
QString KivoDeviceInfoDelegate::platformName(int platform)
{
    switch (platform) {
    case 2:
        return kText_device_manage_pf_mac;
    case 4:
        return kText_device_manage_pf_ios;
    case 8:
        return kText_device_manage_pf_android;
    default:
        return kText_device_manage_pf_windows;
    }
}

// Asks Qt about the running kernel, and falls back to the product name for kernels not listed
// here.
QString KivoDeviceInfoDelegate::runningSystemName()
{
    const QString kernel = QSysInfo::kernelType();
    if (kernel == QLatin1String("winnt"))
        return kText_device_manage_pf_windows;
    if (kernel == QLatin1String("darwin"))
        return kText_device_manage_pf_mac;
    if (kernel == QLatin1String("linux"))
        return QStringLiteral("Linux");
    return QSysInfo::prettyProductName();
}

void KivoDeviceInfoDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                   const QModelIndex &index) const
{
    // Drawn first, so that the row's own content lies on top of the base class's background.
    QStyledItemDelegate::paint(painter, option, index);
    if (!m_model || !index.isValid() || index.row() >= m_model->rowCount())
        return;
    const KivoSecurityDeviceModel device = m_model->device(index.row());
    const int left = option.rect.left();
    const int top = option.rect.top();

    // The view uses the same painter for other rows, so the fonts, pens and render hint set below
    // must not outlast this call.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->drawPixmap(QPoint(left, top + 8), device.deviceClassify == 1 ? m_mobileIcon : m_desktopIcon);

    painter->setFont(m_nameFont);
    painter->setPen(QColor(QStringLiteral("#000000")));
    const QFontMetrics nameMetrics(m_nameFont);
    QString name = device.deviceName;
    // A name exactly 220 pixels wide stays whole; a wider one is cut at the right and ends in an
    // ellipsis.
    if (nameMetrics.horizontalAdvance(name) > kNameWidth)
        name = nameMetrics.elidedText(name, Qt::ElideRight, kNameWidth);
    painter->drawText(QRect(left + 30, top + 4, kNameWidth, 18), Qt::AlignLeft | Qt::AlignBottom, name);

    painter->setPen(QColor(QStringLiteral("#999999")));
    const QString time = device.loginTime.toString(QStringLiteral("MM-dd hh:mm"));
    painter->drawText(QRect(left + 30, top + 22, kNameWidth, 18), Qt::AlignLeft | Qt::AlignTop, time);
    // Measured with the name font, which is still set on the painter. The system's name starts
    // where the time ends: a time 70 pixels wide puts it at left + 100, with two spaces as the
    // gap.
    const int timeWidth = nameMetrics.horizontalAdvance(time);
    // Without a local device check in the model, no row counts as local.
    const bool local = m_model->hasLocalDeviceCheck() && m_model->isLocalDevice(device.deviceId);
    // This computer is named by the system it runs, whatever number the backend gave it.
    painter->drawText(QRect(left + 30 + timeWidth, top + 22, kNameWidth, 18), Qt::AlignLeft | Qt::AlignTop,
                      QStringLiteral("  ") + (local ? runningSystemName() : platformName(device.platform)));

    if (local) {
        // 46 px wide, or wider to the left where the tag's text needs it.
        const int tagWidth = qMax(46, QFontMetrics(m_tagFont).horizontalAdvance(kText_device_manage_local_machine) + 8);
        // The right edge stays at left + 320. Text 30 pixels wide gives the minimum of 46 and
        // starts at left + 274; text of 60 gives 68 and starts at left + 252.
        const QRect tag(left + 274 + 46 - tagWidth, top + 10, tagWidth, 20);
        painter->setFont(m_tagFont);
        painter->setBrush(Qt::NoBrush);
        painter->setPen(QColor(QStringLiteral("#e6e8eb")));
        painter->drawRoundedRect(tag, 4, 4);
        painter->setPen(QColor(QStringLiteral("#999999")));
        painter->drawText(tag, Qt::AlignCenter, kText_device_manage_local_machine);
    }
    painter->restore();
}
