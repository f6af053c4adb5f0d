/*
 * Keeps the latest picture of a source with its overlay state and tells views of changes through
 * the signals of the private object, which holds the data. Changes to the picture or how it is
 * shown advance the frame serial; the setters of sound, quality and video state emit
 * overlayStateChanged_p instead. A subclass feeds it through setFrame, setResolution and
 * setPresenting, and a player compares serials and pulls the picture with currentFrame. The base
 * class alone is no stream source, so isValid gives false until a subclass overrides
 * isStreamSource.
 */
#include "settings/video/kivovideosourcemodel.h"

#include "settings/video/kivovideosourcemodelprivate.h"

#include "platform/kivoroomengine/kivomediatypes.h"

#include <QAction>
#include <QMetaType>

#include <mutex>

void KivoVideoSourceModel::registerMetaTypes()
{
    static std::once_flag once;
    std::call_once(once, [] {
        qRegisterMetaType<VideoSourceModel>("VideoSourceModel");
        qRegisterMetaType<videoSourceVector>("videoSourceVector");
        // The same type goes in under its spelled-out name too, because queued connections look an
        // argument type up by the text of the signature.
        qRegisterMetaType<videoSourceVector>("QVector<VideoSourceModel>");
    });
}

KivoVideoSourceModel::KivoVideoSourceModel(QObject *parent, bool closeable)
    : QObject(parent)
    , d(new KivoVideoSourceModelPrivate(this, closeable))
{
    registerMetaTypes();
}

// The private object is a QObject child of this one, so ~QObject deletes it, after the subclass
// destructors have run.
KivoVideoSourceModel::~KivoVideoSourceModel() = default;

KivoVideoSourceModelPrivate *KivoVideoSourceModel::privateModel() const
{
    return d;
}

bool KivoVideoSourceModel::isValid()
{
    return isStreamSource() && !d->id.isEmpty();
}

bool KivoVideoSourceModel::isStreamSource()
{
    return false;
}

// While not presenting, both arguments stay untouched. While presenting without a picture they are
// overwritten with the null frame and its timestamp and the result is still false, so a caller
// must go by the result.
bool KivoVideoSourceModel::currentFrame(QImage &frame, qint64 &timestamp)
{
    if (!d->presenting)
        return false;
    frame = d->frame;
    timestamp = d->timestamp;
    return !frame.isNull();
}

bool KivoVideoSourceModel::isStaticFrame()
{
    return d->staticFrame;
}

// A null image changes only the flag; the stored picture and the serial stay, so a view sees no
// reason to repaint.
void KivoVideoSourceModel::setStaticFrame(bool isStatic, const QImage &image)
{
    d->staticFrame = isStatic;
    if (!image.isNull()) {
        d->frame = image;
        d->timestamp = 0;
        d->advanceFrameSerial();
    }
}

int KivoVideoSourceModel::soundLevel()
{
    return d->soundLevel;
}

bool KivoVideoSourceModel::isSoundAboveThreshold()
{
    return d->aboveThreshold;
}

QSize KivoVideoSourceModel::resolution()
{
    return d->resolution;
}

int KivoVideoSourceModel::quality()
{
    return d->quality;
}

QString KivoVideoSourceModel::qualityDetail()
{
    return d->qualityDetail;
}

bool KivoVideoSourceModel::startPresent()
{
    d->quality = 0;
    return false;
}

bool KivoVideoSourceModel::stopPresent()
{
    d->quality = 3;
    return true;
}

void KivoVideoSourceModel::onResolutionChanged(int width, int height)
{
    Q_UNUSED(width);
    Q_UNUSED(height);
}

void KivoVideoSourceModel::onDescriptionChanged(const QString &description)
{
    Q_UNUSED(description);
}

void KivoVideoSourceModel::updateSoundLevel(int soundLevel, bool aboveThreshold)
{
    if (d->soundLevel == soundLevel && d->aboveThreshold == aboveThreshold)
        return;
    d->soundLevel = soundLevel;
    d->aboveThreshold = aboveThreshold;
    emit d->overlayStateChanged_p();
}

void KivoVideoSourceModel::setQuality(int quality)
{
    if (d->quality == quality)
        return;
    d->quality = quality;
    emit d->overlayStateChanged_p();
}

QString KivoVideoSourceModel::id() const
{
    return d->id;
}

QString KivoVideoSourceModel::name() const
{
    return d->name;
}

QString KivoVideoSourceModel::description() const
{
    return d->description;
}

// Sets the description without the signal and the hook of setDescription. The close action carries
// the id as its data, so its handler can tell which source is meant.
void KivoVideoSourceModel::setSourceInfo(const QString &id, const QString &name, const QString &description)
{
    d->id = id;
    d->name = name;
    d->description = description;
    d->closeAction->setData(id);
}

void KivoVideoSourceModel::setDescription(const QString &description)
{
    if (d->description == description)
        return;
    d->description = description;
    emit d->descriptionChanged_p(description);
    onDescriptionChanged(description);
}

QString KivoVideoSourceModel::backgroundIcon() const
{
    return d->backgroundIcon;
}

void KivoVideoSourceModel::setBackgroundIcon(const QString &iconName)
{
    if (d->backgroundIcon == iconName)
        return;
    d->backgroundIcon = iconName;
    emit d->backgroundIconChanged_p(iconName);
}

int KivoVideoSourceModel::videoState() const
{
    return d->videoState;
}

void KivoVideoSourceModel::setVideoState(int state)
{
    if (d->videoState == state)
        return;
    d->videoState = state;
    emit d->overlayStateChanged_p();
}

bool KivoVideoSourceModel::isAudioOnly() const
{
    return d->audioOnly;
}

void KivoVideoSourceModel::setAudioOnly(bool audioOnly)
{
    d->audioOnly = audioOnly;
}

quint64 KivoVideoSourceModel::weight() const
{
    return d->weight;
}

void KivoVideoSourceModel::setWeight(quint64 weight)
{
    d->weight = weight;
}

bool KivoVideoSourceModel::isMirrored() const
{
    return d->mirrored;
}

void KivoVideoSourceModel::setMirrored(bool mirrored)
{
    if (d->mirrored == mirrored)
        return;
    d->mirrored = mirrored;
    // The picture is the same but has to be painted the other way round; without a new serial, a
    // view that already painted it would skip it.
    d->advanceFrameSerial();
    emit d->presentationChanged_p();
}

bool KivoVideoSourceModel::isTurnedFrame(const QImage &frame)
{
    // An image without this text gives an empty string, so an unmarked frame counts as not turned.
    return !frame.text(QString::fromLatin1(kKivoTurnedPictureText)).isEmpty();
}

void KivoVideoSourceModel::markTurned(QImage &frame, bool turned)
{
    frame.setText(QString::fromLatin1(kKivoTurnedPictureText), turned ? QStringLiteral("1") : QString());
}

QAction *KivoVideoSourceModel::closeAction() const
{
    return d->closeable ? d->closeAction : nullptr;
}

QSharedPointer<QAction> KivoVideoSourceModel::action(const QString &name) const
{
    return d->actions.value(name);
}

QSharedPointer<QAction> KivoVideoSourceModel::ensureAction(const QString &name)
{
    // For a new name operator[] inserts a null entry, which the reference lets the lines below
    // fill in place. The action gets no parent because the shared pointer owns it; a parent would
    // delete it too.
    QSharedPointer<QAction> &stored = d->actions[name];
    if (!stored) {
        stored = QSharedPointer<QAction>(new QAction(nullptr));
        stored->setObjectName(name);
    }
    return stored;
}

void KivoVideoSourceModel::setAction(const QString &name, QSharedPointer<QAction> action)
{
    if (name.isEmpty() || !action)
        return;
    d->actions.insert(name, action);
}

bool KivoVideoSourceModel::isPresenting() const
{
    return d->presenting;
}

void KivoVideoSourceModel::setPresenting(bool presenting)
{
    if (d->presenting != presenting)
        d->advanceFrameSerial();
    d->presenting = presenting;
}

void KivoVideoSourceModel::setFrame(const QImage &frame, qint64 timestamp)
{
    d->frame = frame;
    d->timestamp = timestamp;
    d->advanceFrameSerial();
    if (frame.isNull())
        d->quality = 3;
    else
        d->videoState = 0;
}

quint64 KivoVideoSourceModel::frameSerial() const
{
    return d->frameSerial;
}

bool KivoVideoSourceModel::setResolution(const QSize &resolution)
{
    // The stored size starts at 16 x 9, so a first 1280 x 720 is taken and announced, and the same
    // size again gives false. The virtual hook runs before the signal, so a subclass has handled
    // the size when listeners hear of it.
    if (resolution.isNull() || resolution.isEmpty() || resolution == d->resolution)
        return false;
    d->resolution = resolution;
    onResolutionChanged(resolution.width(), resolution.height());
    emit d->resolutionChanged_p(resolution);
    return true;
}

void KivoVideoSourceModel::setQualityDetail(const QString &detail)
{
    if (d->qualityDetail == detail)
        return;
    d->qualityDetail = detail;
    emit d->overlayStateChanged_p();
}
