#pragma once
// Constants of the media side of the room engine that only it uses; the shared ones
// (window handles, capture window states, stream keys, device and media errors) are in
// kivoroomenginetypes.h.

#include "platform/kivoroomengine/kivoroomenginetypes.h"

// Codes of KivoStreamManager::thumbnailStatusChanged.
constexpr int kKivoThumbnailSourceAdded = 1;
constexpr int kKivoThumbnailSourceRemoved = 2;
constexpr int kKivoThumbnailSourceClosed = 3;
constexpr int kKivoThumbnailTitleChanged = 4;
constexpr int kKivoThumbnailImage = 5;

// Default frame rate of the own streams.
constexpr int kKivoDefaultFramerate = 15;
