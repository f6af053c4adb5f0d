#pragma once
// Value types and keys of the media side of the room engine: stream parameter keys,
// screen-capture window states and window handles.

#include <QMetaType>
#include <QString>
#include <QtGlobal>

// A native window handle as the capture calls carry it (low 32 bits of a WId).
using KivoWindowHandle = quint32;

// State of a window that is being captured, reported by screenCaptureWindowStateChanged.
enum KivoScreenCaptureWindowStatus {
    KivoScreenCaptureWindowStatus_Destroyed = 1,
    KivoScreenCaptureWindowStatus_Restored = 2,
    KivoScreenCaptureWindowStatus_Minimized = 3,
    KivoScreenCaptureWindowStatus_Maximized = 4,
    KivoScreenCaptureWindowStatus_Resized = 5,
    KivoScreenCaptureWindowStatus_Shown = 6,
    KivoScreenCaptureWindowStatus_Hidden = 7,
    KivoScreenCaptureWindowStatus_Moved = 8,
    KivoScreenCaptureWindowStatus_Covered = 9,
    KivoScreenCaptureWindowStatus_Uncovered = 10,
};
Q_DECLARE_METATYPE(KivoScreenCaptureWindowStatus)

// Codes of screenCaptureWindowError.
constexpr int kKivoScreenCaptureErrorIgnored = 3;
constexpr int kKivoScreenCaptureErrorResolutionChanged = 5;

// Codes of thumbnailStatusChanged.
constexpr int kKivoThumbnailSourceAdded = 1;
constexpr int kKivoThumbnailSourceRemoved = 2;
constexpr int kKivoThumbnailSourceClosed = 3;
constexpr int kKivoThumbnailTitleChanged = 4;
constexpr int kKivoThumbnailImage = 5;

// Device error codes of KivoDeviceManager.
constexpr int kKivoDeviceErrorNone = 0;
constexpr int kKivoDeviceErrorDenied = -3;
constexpr int kKivoDeviceErrorNoDevice = -6;

// Media player play errors (playError).
constexpr int kKivoMediaErrorFile = -1;
constexpr int kKivoMediaErrorPath = -2;
constexpr int kKivoMediaErrorCodec = -3;
constexpr int kKivoMediaErrorStreamNotSupported = -4;
constexpr int kKivoMediaErrorDemux = -5;
constexpr int kKivoMediaErrorSilent = -6;

// Side information command that carries a media module's play state and position.
constexpr int kKivoMediaSideInfoCommand = 1001;

// Keys of the stream parameter map (KivoStreamModelQt::setStreamParams).
inline const QString kKivoStreamCaptureResolution = QStringLiteral("kivo_stream_capture_resolution"); // QSize
inline const QString kKivoStreamEncodeResolution = QStringLiteral("kivo_stream_encode_resolution");   // QSize
inline const QString kKivoStreamFramerate = QStringLiteral("kivo_stream_framerate");                  // int, 15
inline const QString kKivoStreamBitrate = QStringLiteral("kivo_stream_bitrate");                      // uint, bit/s
inline const QString kKivoStreamSVCScaleFactor = QStringLiteral("kivo_stream_svc_scale_factor");      // int, 1

// Default frame rate of the own streams.
constexpr int kKivoDefaultFramerate = 15;
