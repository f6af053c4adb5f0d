#pragma once
// Value types and constants of the media side of the room engine: window handles,
// screen-capture window states, device and media-play errors, stream parameter keys and
// thumbnail notice codes. kivoroomenginetypes.h includes this header.

#include <QMetaType>
#include <QString>
#include <QtGlobal>

// 32-bit native window handle (cast from WId).
using KivoWindowHandle = quint32;

// State of the window being captured (screenCaptureWindowStateChanged). The sharing side
// reacts to 2 (geometry changed), 4 (restored from minimised), 5 (rectangle only),
// 6 (shown again) and 10 (no longer covered) besides the named ones.
enum KivoScreenCaptureWindowStatus : int {
    KivoScreenCaptureWindowDestroyed = 1,
    KivoScreenCaptureWindowStatus2 = 2,
    KivoScreenCaptureWindowMinimized = 3,
    KivoScreenCaptureWindowStatus4 = 4,
    KivoScreenCaptureWindowStatus5 = 5,
    KivoScreenCaptureWindowStatus6 = 6,
    KivoScreenCaptureWindowHidden = 7,
    KivoScreenCaptureWindowMoved = 8,
    KivoScreenCaptureWindowCovered = 9,
    KivoScreenCaptureWindowStatus10 = 10,
};
Q_DECLARE_METATYPE(KivoScreenCaptureWindowStatus)

// The text (QImage::text) that marks a picture its maker turned about its vertical middle line
// for a mirrored view ("1"); a view that should not mirror it turns it back.
constexpr char kKivoTurnedPictureText[] = "rilo-turned";
// The text that marks a picture made of only a part of a larger one, for a view that shows only
// that part: "W H X Y", the whole picture's size and where the part lies in it (see
// KivoStreamModelQt::markPart).
constexpr char kKivoPicturePartText[] = "rilo-part";

// Codes of screenCaptureWindowError.
constexpr int kKivoScreenCaptureErrorIgnored = 3;
constexpr int kKivoScreenCaptureErrorResolutionChanged = 5;

// Codes of KivoStreamManager::thumbnailStatusChanged.
constexpr int kKivoThumbnailSourceAdded = 1;
constexpr int kKivoThumbnailSourceRemoved = 2;
constexpr int kKivoThumbnailSourceClosed = 3;
constexpr int kKivoThumbnailTitleChanged = 4;
constexpr int kKivoThumbnailImage = 5;

// Device errors (KivoDeviceManager).
constexpr int kKivoDeviceErrorNone = 0;
constexpr int kKivoDeviceErrorDenied = -3;
constexpr int kKivoDeviceErrorNoDevice = -6;

// Media player play errors (KivoMediaPlayer::playError).
constexpr int kKivoMediaErrorFile = -1;
constexpr int kKivoMediaErrorPath = -2;
constexpr int kKivoMediaErrorCodec = -3;
constexpr int kKivoMediaErrorStreamNotSupported = -4;
constexpr int kKivoMediaErrorDemux = -5;
constexpr int kKivoMediaErrorSilent = -6;

// Keys of the stream parameter map (KivoStreamModelQt::setStreamParams).
inline const QString kKivoStreamCaptureResolution = QStringLiteral("capture_resolution"); // QSize
inline const QString kKivoStreamEncodeResolution = QStringLiteral("encode_resolution");   // QSize
inline const QString kKivoStreamFramerate = QStringLiteral("framerate");                  // int, 15
inline const QString kKivoStreamBitrate = QStringLiteral("bitrate");                      // uint, bit/s
inline const QString kKivoStreamSVCScaleFactor = QStringLiteral("svc_scale_factor");      // int, 1

// Default frame rate of the own streams.
constexpr int kKivoDefaultFramerate = 15;
