#pragma once
// KivoDocs: the document library. Uploads local files into its store and converts them into
// pages, loads converted documents, renders page images, keeps a local page cache and saves
// the original files, as plain C functions.
//
// Contract of every operation:
//  - it returns a KivoDocsSeq; 0 means that it did not start and no notification will come;
//  - a started operation gets its notifications under its own number, on a thread of the
//    library, never inside the call that started it;
//  - texts are NUL-terminated UTF-8 (sub-file names and the file path of a page image are
//    Latin-1); every pointer handed to a notification is valid only while it runs.
// Every notification has a registration (function, context); registering (null, null) clears
// it, and once a registration call returns no notification of the old registration is still
// running (except when the call is made from inside a notification).
//
// Documents: a docs id is 32 lower-case hexadecimal digits. A document may be loaded by the
// user who uploaded it, or by anyone with a share token of the cloud disk that resolves to it.
// Its copies (the page cache, the saved original), its file information and whether its pages
// are cached go to the user who uploaded it, or to a member whose cloud disk holds it (the
// member's own, its company's or this device's space).
//
// Pages and tiles: every page of a document has a document-wide virtual page number (1, 2, ...)
// and is drawn from one or more tiles. A page whose long side exceeds its short side by more
// than the ratio of the split size (kivo_docs_set_split_size) is cut along its long side into
// tiles of that ratio; the first tile of page v has the id v, further tiles get ids after the
// last page. Source sizes are pixels at 96 dots per inch for paged documents and the image's
// own pixels for images. A page image asked for while the same tile of the same document is
// being drawn at the same scale is not drawn again: that drawing answers both requests.

#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>

#define KIVODOCS_EXPORT __attribute__((visibility("default")))

#ifdef __cplusplus
extern "C" {
#endif

typedef uint32_t KivoDocsSeq;

typedef enum KivoDocsErrorCode {
    KIVO_DOCS_OK = 0,
    KIVO_DOCS_ERR_INVALID_ARGUMENT = 1,
    KIVO_DOCS_ERR_NOT_INITIALIZED = 2,
    KIVO_DOCS_ERR_FILE_NOT_FOUND = 3,   // the local file went away or cannot be read
    KIVO_DOCS_ERR_IO = 4,               // the store, the cache or a target file cannot be written
    KIVO_DOCS_ERR_DOCS_NOT_FOUND = 5,   // no such document (or not of that creator)
    KIVO_DOCS_ERR_ACCESS_DENIED = 6,    // neither the uploader nor a valid share token (copies: nor a cloud disk holding it)
    KIVO_DOCS_ERR_NOT_LOADED = 7,
    KIVO_DOCS_ERR_CANCELLED = 8,
    KIVO_DOCS_ERR_RENDER = 9,
    KIVO_DOCS_ERR_FREE_SPACE_LIMIT = -115  // too little free space on the disk holding the cache
} KivoDocsErrorCode;

// Kinds of documents; the same numbers as the cloud disk's file types.
typedef enum KivoDocsType {
    KIVO_DOCS_TYPE_UNKNOWN = 0,
    KIVO_DOCS_TYPE_PPT = 1,
    KIVO_DOCS_TYPE_DOC = 2,
    KIVO_DOCS_TYPE_XLS = 4,
    KIVO_DOCS_TYPE_PDF = 8,
    KIVO_DOCS_TYPE_IMAGE = 16,
    KIVO_DOCS_TYPE_TXT = 32
} KivoDocsType;

// Conversion states reported by the convert-status notification (one value at a time).
enum {
    KIVO_DOCS_CONVERT_WAITING = 1,
    KIVO_DOCS_CONVERT_OPENING = 2,
    KIVO_DOCS_CONVERT_RENDERING = 4,
    KIVO_DOCS_CONVERT_STORING = 8,
    KIVO_DOCS_CONVERT_DONE = 16,
    KIVO_DOCS_CONVERT_FAILED = 32,          // a kind this library does not convert, or an inner fault
    KIVO_DOCS_CONVERT_DAMAGED = 64,         // the file cannot be read as its kind
    KIVO_DOCS_CONVERT_ENCRYPTED = 128,
    KIVO_DOCS_CONVERT_TOO_LARGE = 256,      // a text over the text limit, a document over the page limit
    KIVO_DOCS_CONVERT_TOO_MANY_SHEETS = 512
};

// Forms of a page image (get_page_image notification).
enum {
    KIVO_DOCS_IMAGE_KIND_PAGE = 1,
    KIVO_DOCS_IMAGE_PIXELS = 0,      // RGBA, 8 bits a channel, rows of width * 4 bytes
    KIVO_DOCS_IMAGE_FILE = 1,        // an image file at file_path
    KIVO_DOCS_IMAGE_SMALL_FILE = 2   // a thumbnail file at file_path
};

/* ---------- records ---------- */

// Progress of an upload or a cache download. 16 bytes.
typedef struct KivoDocsProgress {
    float process;          // fraction 0 .. 1
    uint32_t reserved;
    int64_t expected_time;  // milliseconds still expected
} KivoDocsProgress;

// A conversion report.
typedef struct KivoDocsConvertInfo {
    int32_t convert_status;
    uint32_t page_count;
    char file_name[1032];
    char file_docs_id[1024];
    uint32_t file_type;
} KivoDocsConvertInfo;

// What the library knows of a stored file.
typedef struct KivoDocsFileInfo {
    uint32_t file_type;
    uint32_t page_count;
    uint64_t file_size;
    uint32_t file_width;   // of the first page
    uint32_t file_height;
    char file_name[1024];
    char file_url[1024];
    char hash[128];        // SHA-1 of the file, lower-case hexadecimal
} KivoDocsFileInfo;

// One page image. The pixel data (form 0) belong to the library.
typedef struct KivoDocsPageImage {
    uint32_t page;          // the tile id that was asked for
    uint32_t width;
    uint32_t height;
    uint32_t bytes_per_line;
    const unsigned char *data;
    char docs_id[512];
    char file_path[1024];   // forms 1 and 2, Latin-1
} KivoDocsPageImage;

// Request of a page image: a tile id directly followed by the scale (12 bytes).
#pragma pack(push, 4)
typedef struct KivoDocsPageRequest {
    uint32_t virtual_page;
    double scale;           // > 0; 1 gives the tile's source size
} KivoDocsPageRequest;
#pragma pack(pop)

// The page tables of a loaded document.
typedef struct KivoDocsTile {
    int32_t tile_id;
    int32_t width;
    int32_t height;
} KivoDocsTile;

typedef struct KivoDocsPage {
    int32_t tile_count;
    int32_t virtual_page;
    int32_t width;
    int32_t height;
    int32_t direction;      // 0: tiles top to bottom; 1: left to right
    const KivoDocsTile *tiles;
} KivoDocsPage;

typedef struct KivoDocsSubFile {
    const KivoDocsPage *pages;
    int32_t page_count;
    char name[1024];        // Latin-1
} KivoDocsSubFile;

/* ---------- notifications ---------- */
typedef void (*KivoDocsUploadingNotify)(KivoDocsSeq seq, KivoDocsErrorCode error, const char *hash,
                                        const KivoDocsProgress *progress, void *context);
typedef void (*KivoDocsCancelUploadNotify)(KivoDocsSeq seq, KivoDocsErrorCode error, void *context);
typedef void (*KivoDocsConvertStatusNotify)(KivoDocsSeq seq, KivoDocsErrorCode error,
                                            const KivoDocsConvertInfo *info, void *context);
typedef void (*KivoDocsLoadNotify)(KivoDocsSeq seq, KivoDocsErrorCode error, KivoDocsType type,
                                   const KivoDocsSubFile *files, int count, void *context);
typedef void (*KivoDocsGetPageImageNotify)(KivoDocsSeq seq, KivoDocsErrorCode error, int kind, int form,
                                           const KivoDocsPageImage *image, void *context);
// download_cache, cancel_cache and file_saveas.
typedef void (*KivoDocsStatusNotify)(KivoDocsSeq seq, KivoDocsErrorCode error, void *context);
typedef void (*KivoDocsDownloadingNotify)(KivoDocsSeq seq, KivoDocsErrorCode error,
                                          const KivoDocsProgress *progress, void *context);
typedef void (*KivoDocsCacheExistNotify)(KivoDocsSeq seq, KivoDocsErrorCode error, bool exist, void *context);
typedef void (*KivoDocsQueryFileInfoNotify)(KivoDocsSeq seq, KivoDocsErrorCode error,
                                            const KivoDocsFileInfo *info, void *context);

/* ---------- set-up ---------- */
KIVODOCS_EXPORT void kivo_docs_set_log_folder(const char *folder, int level);
// 0, or KIVO_DOCS_ERR_INVALID_ARGUMENT / KIVO_DOCS_ERR_IO when the folder cannot be used.
KIVODOCS_EXPORT int kivo_docs_set_cache_directory(const char *folder);
KIVODOCS_EXPORT void kivo_docs_set_user_id(const char *userId);
KIVODOCS_EXPORT void kivo_docs_set_extern_version(const char *sdkVersion, const char *engineVersion);
KIVODOCS_EXPORT void kivo_docs_set_device_id(const char *deviceId);
// The store lives in "<folder>/kivodocs". 0, or an error code when the folder cannot be used.
KIVODOCS_EXPORT int kivo_docs_init_with_token(const char *token, const char *folder);
// 0, or KIVO_DOCS_ERR_INVALID_ARGUMENT for a zero side.
KIVODOCS_EXPORT int kivo_docs_set_split_size(uint32_t width, uint32_t height);
KIVODOCS_EXPORT void kivo_docs_set_certificate_url(const char *url);
// Stops every delivery; operations return 0 until the next kivo_docs_init_with_token.
KIVODOCS_EXPORT void kivo_docs_uninit(void);

/* ---------- operations ---------- */
KIVODOCS_EXPORT KivoDocsSeq kivo_docs_upload(const char *localPath, const char *extra);
KIVODOCS_EXPORT KivoDocsSeq kivo_docs_cancel_upload(KivoDocsSeq uploadSeq);
KIVODOCS_EXPORT KivoDocsSeq kivo_docs_load(const char *docsId, const char *shareToken);
KIVODOCS_EXPORT KivoDocsSeq kivo_docs_unload(const char *docsId);
KIVODOCS_EXPORT KivoDocsSeq kivo_docs_get_page_image(const char *docsId, const KivoDocsPageRequest *request);
KIVODOCS_EXPORT KivoDocsSeq kivo_docs_download_cache(const char *docsId, const char *creatorId);
KIVODOCS_EXPORT KivoDocsSeq kivo_docs_cancel_download_cache(const char *docsId);
KIVODOCS_EXPORT KivoDocsSeq kivo_docs_cache_exist(const char *docsId, const char *creatorId);
KIVODOCS_EXPORT KivoDocsSeq kivo_docs_download_file(const char *docsId, const char *localPath, const char *creatorId);
KIVODOCS_EXPORT KivoDocsSeq kivo_docs_query_file_info(const char *docsId);

/* ---------- registrations ---------- */
KIVODOCS_EXPORT void kivo_docs_reg_uploading_notify(KivoDocsUploadingNotify function, void *context);
KIVODOCS_EXPORT void kivo_docs_reg_cancel_upload_notify(KivoDocsCancelUploadNotify function, void *context);
KIVODOCS_EXPORT void kivo_docs_reg_convert_status_notify(KivoDocsConvertStatusNotify function, void *context);
KIVODOCS_EXPORT void kivo_docs_reg_load_notify(KivoDocsLoadNotify function, void *context);
KIVODOCS_EXPORT void kivo_docs_reg_get_page_image_notify(KivoDocsGetPageImageNotify function, void *context);
KIVODOCS_EXPORT void kivo_docs_reg_download_cache_notify(KivoDocsStatusNotify function, void *context);
KIVODOCS_EXPORT void kivo_docs_reg_cancel_cache_notify(KivoDocsStatusNotify function, void *context);
KIVODOCS_EXPORT void kivo_docs_reg_file_saveas_notify(KivoDocsStatusNotify function, void *context);
KIVODOCS_EXPORT void kivo_docs_reg_downloading_notify(KivoDocsDownloadingNotify function, void *context);
KIVODOCS_EXPORT void kivo_docs_reg_cache_exist_notify(KivoDocsCacheExistNotify function, void *context);
KIVODOCS_EXPORT void kivo_docs_reg_query_file_info_notify(KivoDocsQueryFileInfoNotify function, void *context);

#ifdef __cplusplus
} // extern "C"

// The byte offsets the document service reads.
static_assert(offsetof(KivoDocsProgress, expected_time) == 8, "progress layout");
static_assert(offsetof(KivoDocsConvertInfo, file_docs_id) == 1040, "conversion layout");
static_assert(offsetof(KivoDocsConvertInfo, file_type) == 2064, "conversion layout");
static_assert(offsetof(KivoDocsFileInfo, file_size) == 8, "file-information layout");
static_assert(offsetof(KivoDocsFileInfo, file_width) == 16, "file-information layout");
static_assert(offsetof(KivoDocsFileInfo, file_height) == 20, "file-information layout");
static_assert(offsetof(KivoDocsFileInfo, file_name) == 24, "file-information layout");
static_assert(offsetof(KivoDocsFileInfo, file_url) == 1048, "file-information layout");
static_assert(offsetof(KivoDocsFileInfo, hash) == 2072, "file-information layout");
static_assert(offsetof(KivoDocsPageImage, docs_id) == 24, "page-image layout");
static_assert(offsetof(KivoDocsPageImage, file_path) == 536, "page-image layout");
static_assert(sizeof(KivoDocsPageRequest) == 12, "page request layout");
static_assert(sizeof(KivoDocsTile) == 12, "tile layout");
#endif
